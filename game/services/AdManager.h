#pragma once
#include <functional>

#include "foundation/MonoSingletonBase.h"
#include "services/AdType.h"

/// Ad requests as the screens see them.
class AdManager : public MonoSingletonBase<AdManager> {
 public:
  void Init() override {}
  /// A rewarded video; callback gets true when the reward is earned (at once when the build grants videos).
  void PlayerAD(AdType adType, std::function<void(bool)> callback);
  void PlayerBannerAD(AdType adType);
};
