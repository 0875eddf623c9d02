#pragma once
// The one lookup both families of singleton bases share. Instances belong to the game root of the
// engine the game runs on, so a new engine starts with none.
#include "engine/core/Engine.h"
#include "foundation/GameRoot.h"
#include "foundation/TypeName.h"

namespace singleton_detail {

/// The stored component if its object still exists, else an active one in the loaded scene, else null.
template <class T>
T* FindComponent() {
  GameRoot& root = GameRoot::Current();
  engine::Ref<T>& stored = root.Get<engine::Ref<T>>();
  if (T* alive = stored.Get()) return alive;
  T* found = root.engine().FindObjectOfType<T>();
  if (found) stored = found;
  return found;
}

/// The stored component if its object still exists, else an active one in the loaded scene,
/// else a new one on a new object named "(Singleton)" + the full type name. Never calls Init.
template <class T>
T* FindOrCreateComponent() {
  if (T* found = FindComponent<T>()) return found;
  engine::GameObject& holder = GameRoot::Current().engine().CreateObject("(Singleton)" + FullTypeName<T>());
  T* created = holder.AddComponent<T>();
  GameRoot::Current().Get<engine::Ref<T>>() = created;
  return created;
}

/// Built with its parameterless constructor at first use; kept as long as the game root.
template <class T>
T* ConstructOnce() {
  return &GameRoot::Current().Get<T>();
}

}  // namespace singleton_detail
