#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class Engine;

/// A scene object: name, tag, layer, active flag, components and one transform.
/// Created through Engine::CreateObject; destroyed at the end of a frame.
class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  /// Marks obj (and its children) for destruction at the end of the frame.
  static void Destroy(GameObject& obj);
  static void Destroy(Component& component);

  ~GameObject() override;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view other) const { return tag == other; }

  /// Keeps the object (a root) alive across scene loads.
  void MarkPersistent() { persistent_ = true; }
  bool IsPersistent() const { return persistent_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  /// Adds an already constructed component (used by the component registry).
  Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !IsQueuedForDestroy(*c)) return typed;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  Engine& engine() const { return *engine_; }

 private:
  friend class Engine;
  friend class Transform;
  GameObject(Engine& engine, std::string name);

  Component* Attach(std::unique_ptr<Component> component);
  static bool IsQueuedForDestroy(const Component& c);
  void OnParentChanged();
  void RefreshActiveInHierarchy();

  Engine* engine_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool live_ = false;  // false while a file is still being built into it: no hooks run yet
  bool destroyQueued_ = false;
  bool dying_ = false;  // its destruction hooks are running
  size_t slot_ = 0;     // place in the engine's object list
};

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* own = GetComponent<T>()) return own;
  for (Transform* child : transform_.Children()) {
    if (auto* found = child->gameObject().GetComponentInChildren<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine
