#pragma once
#include "foundation/SingletonAccess.h"

namespace BundleHotFix {

/// The hot-update module's own plain-service base; behaves as the game's.
template <class T>
class SingletonBase {
 public:
  virtual ~SingletonBase() = default;
  static T* Instance() { return singleton_detail::ConstructOnce<T>(); }
  virtual void Init() {}
};

}  // namespace BundleHotFix
