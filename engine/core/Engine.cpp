#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/io/DeviceInfo.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/pool/PoolManager.h"
#include "engine/prefs/Prefs.h"

namespace engine {
namespace {
Engine* current = nullptr;
}

Engine::Engine(EngineOptions options)
    : time_(options.fixedClock),
      random_(options.seed),
      paths_(std::move(options.paths)),
      registry_(std::make_unique<ComponentRegistry>()),
      resources_(std::make_unique<Resources>(paths_)),
      prefs_(std::make_unique<Prefs>(paths_.dataDir / "prefs.json")),
      device_(std::make_unique<DeviceInfo>(paths_.dataDir)),
      pools_(std::make_unique<PoolManager>()),
      scenes_(std::make_unique<SceneManager>(*this)),
      physics_(std::make_unique<PhysicsWorld>()) {
  assert(current == nullptr && "one engine at a time");
  current = this;
  SetFixedStepStage(physics_.get());
  RegisterEngineComponents(*registry_);
}

Engine::~Engine() {
  while (!objects_.empty()) {
    GameObject* root = objects_.front().get();
    while (root->transform().Parent()) root = &root->transform().Parent()->gameObject();
    DestroyTreeNow(*root);
  }
  current = nullptr;
}

Engine& Engine::Current() {
  assert(current != nullptr);
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

GameObject& Engine::CreateObject(std::string name) {
  GameObject& obj = CreateUnbornObject(std::move(name));
  obj.live_ = true;
  return obj;
}

GameObject& Engine::CreateUnbornObject(std::string name) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  return *objects_.back();
}

void Engine::MakeLive(GameObject& root) {
  root.live_ = true;
  root.activeInHierarchy_ = false;
  const Transform* parent = root.transform().Parent();
  const bool active = root.activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
  if (active) {
    root.activeInHierarchy_ = true;
    OnActivated(root);
  }
  for (size_t i = 0; i < root.transform().children_.size(); ++i) MakeLive(root.transform().children_[i]->gameObject());
}

void Engine::OnComponentAttached(Component& c) {
  behaviours_.push_back(&c);
  if (c.owner_->live_ && c.owner_->activeInHierarchy_) WakeComponent(c);
}

void Engine::WakeComponent(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Awake may have switched the object off or destroyed the component.
  if (c.destroyQueued_ || !c.owner_->activeInHierarchy_ || !c.enabled_) return;
  c.OnEnable();
  QueueStart(c);
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.push_back(&c);
}

void Engine::OnActivated(GameObject& obj) {
  if (!obj.live_) return;
  // Components that hooks add meanwhile wake as they are attached; waking them here again would enable them twice.
  const size_t count = obj.components_.size();
  for (size_t i = 0; i < count && i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    if (!c.destroyQueued_) WakeComponent(c);
    if (!obj.activeInHierarchy_) return;
  }
}

void Engine::OnDeactivated(GameObject& obj) {
  if (!obj.live_) return;
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    c.StopAllRoutines();
    if (c.awoken_ && c.enabled_ && !c.destroyQueued_) c.OnDisable();
  }
}

void Engine::OnEnabledChanged(Component& c) {
  if (!c.owner_->live_ || !c.owner_->activeInHierarchy_ || c.destroyQueued_) return;
  if (c.enabled_) {
    WakeComponent(c);
  } else if (c.awoken_) {
    c.OnDisable();
  }
}

void Engine::MarkDestroyQueued(GameObject& obj) {
  obj.destroyQueued_ = true;
  for (Transform* child : obj.transform().Children()) MarkDestroyQueued(child->gameObject());
}

void Engine::Destroy(GameObject& obj) {
  if (obj.destroyQueued_) return;
  MarkDestroyQueued(obj);
  destroyObjects_.push_back(&obj);
}

void Engine::Destroy(Component& c) {
  if (c.destroyQueued_) return;
  c.destroyQueued_ = true;
  destroyComponents_.push_back(&c);
}

void Engine::DestroyImmediate(GameObject& obj) {
  MarkDestroyQueued(obj);
  DestroyTreeNow(obj);
}

void Engine::DestroyComponentNow(Component& c) {
  GameObject& owner = *c.owner_;
  if (owner.live_ && c.awoken_) {
    if (c.enabled_ && owner.activeInHierarchy_) c.OnDisable();
    c.OnDestroy();
  }
  c.StopAllRoutines();
  c.MarkDead();
  std::erase(behaviours_, &c);
  std::erase(pendingStart_, &c);
  std::erase_if(owner.components_, [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Engine::DestroyTreeNow(GameObject& root) {
  // Children first, so a parent's OnDestroy still finds an intact object of its own.
  while (!root.transform().children_.empty()) DestroyTreeNow(root.transform().children_.back()->gameObject());
  // Index loop: a hook may add a component to the object it is leaving.
  for (size_t i = 0; i < root.components_.size(); ++i) {
    Component* c = root.components_[i].get();
    if (root.live_ && c->awoken_) {
      if (c->enabled_ && root.activeInHierarchy_ && !c->destroyQueued_) c->OnDisable();
      c->OnDestroy();
    }
    c->StopAllRoutines();
    c->MarkDead();
    c->destroyQueued_ = true;
  }
  root.MarkDead();
  root.transform().DetachFromParent();
  std::erase_if(behaviours_, [&root](Component* c) { return c->owner_ == &root; });
  std::erase_if(pendingStart_, [&root](Component* c) { return c->owner_ == &root; });
  // A tree destroyed at once (scene change, loader) may also wait for the end of the frame.
  std::replace(destroyObjects_.begin(), destroyObjects_.end(), &root, static_cast<GameObject*>(nullptr));
  std::replace_if(
      destroyComponents_.begin(), destroyComponents_.end(), [&root](Component* c) { return c && c->owner_ == &root; },
      nullptr);
  std::erase_if(objects_, [&root](const std::unique_ptr<GameObject>& p) { return p.get() == &root; });
}

void Engine::FlushDestroyed() {
  // Destroy hooks may queue more, so the queues are walked by index until both are done; entries of
  // trees that went meanwhile are null (DestroyTreeNow).
  size_t nextComponent = 0;
  size_t nextObject = 0;
  while (nextComponent < destroyComponents_.size() || nextObject < destroyObjects_.size()) {
    for (; nextComponent < destroyComponents_.size(); ++nextComponent) {
      Component* c = destroyComponents_[nextComponent];
      if (c && !c->owner_->destroyQueued_) DestroyComponentNow(*c);
    }
    for (; nextObject < destroyObjects_.size(); ++nextObject) {
      GameObject* obj = destroyObjects_[nextObject];
      if (!obj) continue;
      // A child queued with its parent goes with the parent.
      const Transform* parent = obj->transform().Parent();
      if (parent && parent->gameObject().destroyQueued_) continue;
      DestroyTreeNow(*obj);
    }
  }
  destroyComponents_.clear();
  destroyObjects_.clear();
}

GameObject* Engine::Find(std::string_view name) const {
  for (const auto& obj : objects_) {
    if (obj->live_ && obj->ActiveInHierarchy() && !obj->destroyQueued_ && obj->name == name) return obj.get();
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& obj : objects_) {
    if (obj->live_ && obj->ActiveInHierarchy() && !obj->destroyQueued_ && obj->tag == tag) return obj.get();
  }
  return nullptr;
}

bool Engine::SendMessage(std::string_view objectName, std::string_view message, const std::string& argument) {
  GameObject* target = Find(objectName);
  if (!target) {
    Log::Warning("message " + std::string(message) + " has no receiver: no active object " + std::string(objectName));
    return false;
  }
  for (size_t i = 0; i < target->components_.size(); ++i) {
    Component& c = *target->components_[i];
    if (c.IsActiveAndEnabled() && !c.destroyQueued_) c.OnMessage(message, argument);
  }
  return true;
}

void Engine::NotifyApplicationPause(bool paused) {
  // An own snapshot: a hook of the frame walk (a quit button) may send this while walk_ is in use.
  const std::vector<Component*> receivers = behaviours_;
  for (Component* c : receivers) {
    if (c->IsAlive() && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void Engine::NotifyApplicationQuit() {
  const std::vector<Component*> receivers = behaviours_;
  for (Component* c : receivers) {
    if (c->IsAlive() && c->IsActiveAndEnabled()) c->OnApplicationQuit();
  }
}

}  // namespace engine
