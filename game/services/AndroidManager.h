#pragma once
// The bridge to the host activity: every ad request and analytics event leaves the game here, and
// the host's one reply (a rewarded video's result) comes back here as the message AdsCallBack.
#include <functional>
#include <string>

#include "foundation/MonoSingletonBase.h"
#include "services/AdType.h"

namespace engine {
class HostActivity;
}

class AndroidManager : public MonoSingletonBase<AndroidManager> {
 public:
  /// The pending rewarded-video callback (true: the reward was earned), or nothing.
  std::function<void(bool)> adsAction;
  /// The host activity as the engine provides it; null when the program installed none.
  engine::HostActivity* androidJO = nullptr;

  /// Names its object "AndroidManager" (the host's replies are addressed to it), keeps it across
  /// scene loads and fetches the host again; a second call only fetches again.
  void Init() override;
  /// One call into the host; a failure is logged as an error and nothing is retried.
  void SendEvent(const std::string& eventName, const std::string& eventParam);
  /// Asks for a rewarded video; adsCB replaces any callback still pending.
  void ShowAds(AdType adsType, std::function<void(bool)> adsCB);
  void ShowBannerAds(AdType adsType);
  /// The host's reply: exactly "Success" means the reward was earned.
  void AdsCallBack(const std::string& result);

  void OnMessage(std::string_view message, const std::string& argument) override;
};
