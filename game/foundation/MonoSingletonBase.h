#pragma once
#include "engine/core/Component.h"
#include "foundation/SingletonAccess.h"

/// Base of the game's component services: `Instance()` finds or creates the one component of T.
template <class T>
class MonoSingletonBase : public engine::Component {
 public:
  static T* Instance() { return singleton_detail::FindOrCreateComponent<T>(); }
  /// The component when one is awake, else null; never creates one.
  static T* Find() { return singleton_detail::FindComponent<T>(); }
  /// The service's start-up work; called by the start-up code, never by the base. Must bear a second call.
  virtual void Init() = 0;
};
