#pragma once
#include "engine/core/Component.h"
#include "foundation/SingletonAccess.h"

namespace BundleHotFix {

/// The hot-update module's own component-service base; behaves as the game's.
template <class T>
class MonoSingletonBase : public engine::Component {
 public:
  static T* Instance() { return singleton_detail::FindOrCreateComponent<T>(); }
  virtual void Init() = 0;
};

}  // namespace BundleHotFix
