#pragma once
#include "foundation/SingletonAccess.h"

/// Base of the game's plain services: `Instance()` constructs T once, at first use.
template <class T>
class SingletonBase {
 public:
  virtual ~SingletonBase() = default;
  static T* Instance() { return singleton_detail::ConstructOnce<T>(); }
  virtual void Init() {}
};
