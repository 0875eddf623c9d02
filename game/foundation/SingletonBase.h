#pragma once
#include <memory>

#include "foundation/SingletonAccess.h"

/// Base of the game's plain services: `Instance()` constructs T once, at first use.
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
