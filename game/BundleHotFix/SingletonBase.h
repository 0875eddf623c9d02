#pragma once
#include <memory>

#include "foundation/SingletonAccess.h"

namespace BundleHotFix {

/// The hot-update module's own plain-service base; behaves as the game's.
template <class T>
class SingletonBase {
 public:
  virtual ~SingletonBase() = default;
  static T* Instance() { return singleton_detail::ConstructOnce<T>(instance); }
  virtual void Init() {}
  /// Tests only: forgets the instance so the next use constructs a fresh one.
  static void ReleaseInstance() { instance.reset(); }

 protected:
  static inline std::unique_ptr<T> instance;
};

}  // namespace BundleHotFix
