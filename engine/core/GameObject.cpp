/*
 * Wires components to their object, forwards destruction to the engine and caches whether an
 * object is active in its hierarchy. The cached flag combines the object's own flag with its
 * parent's. SetActive and OnParentChanged both recompute it; a change is reported to the engine
 * first, then passed down to the children.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string objectName)
    : name(std::move(objectName)), engine_(&engine), transform_(*this) {}

// Children that outlive the object become roots instead of keeping a dangling parent pointer.
GameObject::~GameObject() {
  MarkDead();
  transform_.DetachFromParent();
  for (Transform* child : transform_.children_) child->parent_ = nullptr;
}

void GameObject::Destroy(GameObject& obj) { obj.engine().Destroy(obj); }
void GameObject::Destroy(Component& component) { component.gameObject().engine().Destroy(component); }

bool GameObject::IsQueuedForDestroy(const Component& c) { return c.destroyQueued_; }

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // Component lookups go through owner_, so it is set before the engine is told.
  raw->owner_ = this;
  components_.push_back(std::move(component));
  engine_->OnComponentAttached(*raw);
  return raw;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() { RefreshActiveInHierarchy(); }

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.Parent();
  const bool now = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
  // Under an inactive parent, SetActive(true) changes only activeSelf_ and stops here, without
  // hooks.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) {
    engine_->OnActivated(*this);
  } else {
    engine_->OnDeactivated(*this);
  }
  // Index loop: hooks above may re-parent children.
  for (size_t i = 0; i < transform_.children_.size(); ++i) {
    transform_.children_[i]->gameObject().RefreshActiveInHierarchy();
  }
}

}  // namespace engine
