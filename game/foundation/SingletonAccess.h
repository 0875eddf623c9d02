#pragma once
// The one lookup both families of singleton bases share.
#include <memory>

#include "engine/core/Engine.h"
#include "foundation/TypeName.h"

namespace singleton_detail {

/// The stored component if its object still exists, else an active one in the loaded scene, else null.
template <class T>
T* FindComponent(engine::Ref<T>& stored) {
  if (T* alive = stored.Get()) return alive;
  T* found = engine::Engine::Current().FindObjectOfType<T>();
  if (found) stored = found;
  return found;
}

/// The stored component if its object still exists, else an active one in the loaded scene,
/// else a new one on a new object named "(Singleton)" + the full type name. Never calls Init.
template <class T>
T* FindOrCreateComponent(engine::Ref<T>& stored) {
  if (T* alive = stored.Get()) return alive;
  engine::Engine& engine = engine::Engine::Current();
  if (T* found = engine.FindObjectOfType<T>()) {
    stored = found;
    return found;
  }
  engine::GameObject& holder = engine.CreateObject("(Singleton)" + FullTypeName<T>());
  T* created = holder.AddComponent<T>();
  stored = created;
  return created;
}

/// Built with its parameterless constructor at first use; kept until the process ends.
template <class T>
T* ConstructOnce(std::unique_ptr<T>& stored) {
  if (!stored) stored.reset(new T());
  return stored.get();
}

}  // namespace singleton_detail
