/*
 * Runs the lives of scene objects and components: it creates them, wakes them, calls their hooks
 * as they switch on and off, and tears them down. Objects and components sit in flat lists and
 * remember their slot; destruction only empties the slot, and Compact closes the gaps when the
 * outermost DestroyScope ends, so walks by index stay valid. Destroy queues its target for
 * FlushDestroyed, while DestroyImmediate acts at once unless a frame is running. Objects from
 * CreateUnbornObject run no hooks until MakeLive.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/io/DeviceInfo.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

namespace engine {
// Frees happen at the end of the outermost destroy; the null slots they leave are compacted then.
class Engine::DestroyScope {
 public:
  explicit DestroyScope(Engine& engine) : engine_(engine) { ++engine_.destroyDepth_; }
  ~DestroyScope() {
    if (--engine_.destroyDepth_ == 0) engine_.Compact();
  }
  DestroyScope(const DestroyScope&) = delete;
  DestroyScope& operator=(const DestroyScope&) = delete;

 private:
  Engine& engine_;
};

// prefs_ and device_ read paths_, not options.paths, which has been moved from by then; this
// relies on paths_ being declared before them.
Engine::Engine(EngineOptions options)
    : time_(options.fixedClock),
      random_(options.seed),
      paths_(std::move(options.paths)),
      prefs_(std::make_unique<Prefs>(paths_.dataDir / "prefs.json")),
      device_(std::make_unique<DeviceInfo>(paths_.dataDir)),
      objectTable_(&ObjectTable::Acquire()),
      stageHandlers_(static_cast<size_t>(kStageCount)) {}

Engine::~Engine() {
  // With the flag still set, DestroyImmediate would only queue the objects.
  inFrame_ = false;
  std::vector<GameObject*> roots;
  for (const auto& obj : objects_) {
    // Roots are enough, since each takes its children with it.
    if (obj && obj->transform().Parent() == nullptr) roots.push_back(obj.get());
  }
  DestroyImmediate(roots);
  // Services go after every object, newest first: a module may rely on those installed before it.
  while (!services_.empty()) services_.pop_back();
  ObjectTable::Release(*objectTable_);
}

void Engine::AddStageHandler(Stage stage, StageHandler& handler) {
  stageHandlers_[static_cast<size_t>(stage)].push_back(&handler);
}

void Engine::RemoveStageHandler(Stage stage, StageHandler& handler) {
  auto& handlers = stageHandlers_[static_cast<size_t>(stage)];
  // During that stage's walk the slot only empties, so the walk neither skips nor calls a removed one.
  if (walkingStage_ == static_cast<int>(stage)) {
    std::replace(handlers.begin(), handlers.end(), &handler, static_cast<StageHandler*>(nullptr));
    return;
  }
  std::erase(handlers, &handler);
}

GameObject& Engine::CreateObject(std::string name) {
  GameObject& obj = CreateUnbornObject(std::move(name));
  // The object has no components yet, so no hook is missed; each one wakes as it is attached.
  obj.live_ = true;
  return obj;
}

GameObject& Engine::CreateUnbornObject(std::string name) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  GameObject& obj = *objects_.back();
  obj.slot_ = objects_.size() - 1;
  obj.TakeSlot(*objectTable_, nextInstanceId_++);
  return obj;
}

void Engine::MakeLive(GameObject& root) {
  // A child that a hook created and parented here is live already and has had its hooks.
  if (root.live_) return;
  root.live_ = true;
  root.activeInHierarchy_ = false;
  const Transform* parent = root.transform().Parent();
  const bool active = root.activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
  if (active) {
    // Set before the hooks run, because WakeComponent withholds OnEnable from an inactive object.
    root.activeInHierarchy_ = true;
    OnActivated(root);
  }
  // Parents come alive before their children, whose own state is derived from the parent's. The
  // size is read again each round because hooks may add children.
  for (size_t i = 0; i < root.transform().children_.size(); ++i) MakeLive(root.transform().children_[i]->gameObject());
}

void Engine::OnComponentAttached(Component& c) {
  c.TakeSlot(*objectTable_, nextInstanceId_++);
  c.behaviourSlot_ = behaviours_.size();
  behaviours_.push_back(&c);
  if (c.owner_->live_ && c.owner_->activeInHierarchy_) WakeComponent(c);
}

void Engine::WakeComponent(Component& c) {
  if (!c.awoken_) {
    // Set before the call, so that a hook which switches the object off and on again does not run
    // Awake twice.
    c.awoken_ = true;
    c.Awake();
  }
  // Awake may have switched the object off or destroyed the component.
  if (c.destroyQueued_ || !c.owner_->activeInHierarchy_ || !c.enabled_ || c.enabledNotified_) return;
  // Also set first: if OnEnable disables the component, OnEnabledChanged sees the flag and calls
  // OnDisable.
  c.enabledNotified_ = true;
  c.OnEnable();
  QueueStart(c);
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  c.startSlot_ = pendingStart_.size();
  pendingStart_.push_back(&c);
}

void Engine::OnActivated(GameObject& obj) {
  if (!obj.live_) return;
  // Components that hooks add meanwhile wake as they are attached.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    if (!c.destroyQueued_) WakeComponent(c);
    // WakeComponent would run Awake even on an inactive object, so the walk ends once a hook has
    // switched this one off.
    if (!obj.activeInHierarchy_) return;
  }
}

void Engine::OnDeactivated(GameObject& obj) {
  if (!obj.live_) return;
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    // Routines end even on a disabled component, which gets no OnDisable here because its flag is
    // already clear.
    c.StopAllRoutines();
    if (c.enabledNotified_) {
      c.enabledNotified_ = false;
      c.OnDisable();
    }
  }
}

void Engine::OnEnabledChanged(Component& c) {
  // On an inactive object the new setting just waits in enabled_, which WakeComponent reads at the
  // next activation.
  if (!c.owner_->live_ || !c.owner_->activeInHierarchy_ || c.destroyQueued_) return;
  if (c.enabled_) {
    WakeComponent(c);
  } else if (c.enabledNotified_) {
    c.enabledNotified_ = false;
    c.OnDisable();
  }
}

// Marks the whole subtree at once, so Find and FindWithTag pass over the children too while the
// destruction is pending.
void Engine::MarkDestroyQueued(GameObject& obj) {
  obj.destroyQueued_ = true;
  for (Transform* child : obj.transform().Children()) MarkDestroyQueued(child->gameObject());
}

void Engine::Destroy(GameObject& obj) {
  if (obj.destroyQueued_) return;
  MarkDestroyQueued(obj);
  // Queued as a checked reference, which reads null if the object is freed before the flush.
  destroyObjects_.emplace_back(&obj);
}

void Engine::Destroy(Component& c) {
  if (c.destroyQueued_) return;
  c.destroyQueued_ = true;
  destroyComponents_.emplace_back(&c);
}

void Engine::DestroyImmediate(GameObject& obj) {
  if (inFrame_) {
    Destroy(obj);
    return;
  }
  // A destroy hook may ask for its own object's destruction again; the teardown already under way
  // finishes it.
  if (obj.dying_) return;
  DestroyScope scope(*this);
  MarkDestroyQueued(obj);
  DestroyTreeNow(obj);
}

void Engine::DestroyImmediate(const std::vector<GameObject*>& roots) {
  // Held across all the roots, so that the lists are compacted once at the end and not once per
  // root.
  DestroyScope scope(*this);
  // References are taken before the first teardown, since a hook may destroy a root that comes
  // later.
  std::vector<Ref<GameObject>> alive(roots.begin(), roots.end());
  for (const Ref<GameObject>& root : alive) {
    if (GameObject* obj = root.Get()) DestroyImmediate(*obj);
  }
}

// Empties the component's places in both lists without erasing them, so the slots stored in other
// components stay right until Compact.
void Engine::ForgetComponent(Component& c) {
  if (behaviours_[c.behaviourSlot_] == &c) {
    behaviours_[c.behaviourSlot_] = nullptr;
    ++deadBehaviours_;
  }
  if (c.startQueued_ && c.startSlot_ < pendingStart_.size() && pendingStart_[c.startSlot_] == &c) {
    pendingStart_[c.startSlot_] = nullptr;
  }
  c.startQueued_ = false;
}

void Engine::DestroyComponentNow(Component& c) {
  DestroyScope scope(*this);
  GameObject& owner = *c.owner_;
  // A component that never woke gets neither hook; one that did gets OnDisable, if it is owed,
  // before OnDestroy.
  if (owner.live_ && c.awoken_) {
    if (c.enabledNotified_) {
      c.enabledNotified_ = false;
      c.OnDisable();
    }
    c.OnDestroy();
  }
  c.StopAllRoutines();
  c.MarkDead();
  ForgetComponent(c);
  // This frees c, so it must come last, and owner was fetched beforehand.
  std::erase_if(owner.components_, [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Engine::DestroyTreeNow(GameObject& root) {
  DestroyScope scope(*this);
  root.dying_ = true;
  // Children first, so a parent's OnDestroy still finds an intact object of its own.
  while (!root.transform().children_.empty()) DestroyTreeNow(root.transform().children_.back()->gameObject());
  // Index loop: a hook may add a component to the object it is leaving.
  for (size_t i = 0; i < root.components_.size(); ++i) {
    Component* c = root.components_[i].get();
    if (!c->IsAlive()) continue;
    if (root.live_ && c->awoken_) {
      if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->OnDisable();
      }
      c->OnDestroy();
    }
    c->StopAllRoutines();
    c->MarkDead();
    c->destroyQueued_ = true;
    ForgetComponent(*c);
  }
  root.MarkDead();
  // Takes this object out of its parent's children_, which is what lets the parent's loop over its
  // children end.
  root.transform().DetachFromParent();
  // Frees the object but leaves a null slot, so the other objects' slot_ values hold until
  // Compact.
  objects_[root.slot_].reset();
  ++deadObjects_;
}

// Closes the gaps and renumbers what is left, keeping the order: slots A, null, C become A, C, and
// C's slot goes from 2 to 1.
void Engine::Compact() {
  if (deadObjects_ > 0) {
    std::erase(objects_, nullptr);
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    deadObjects_ = 0;
  }
  if (deadBehaviours_ > 0) {
    std::erase(behaviours_, nullptr);
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->behaviourSlot_ = i;
    deadBehaviours_ = 0;
  }
  if (std::find(pendingStart_.begin(), pendingStart_.end(), nullptr) != pendingStart_.end()) {
    std::erase(pendingStart_, nullptr);
    for (size_t i = 0; i < pendingStart_.size(); ++i) pendingStart_[i]->startSlot_ = i;
  }
}

void Engine::FlushDestroyed() {
  DestroyScope scope(*this);
  // Destroy hooks may queue more, so the queues are walked by index until both are done.
  size_t nextComponent = 0;
  size_t nextObject = 0;
  while (nextComponent < destroyComponents_.size() || nextObject < destroyObjects_.size()) {
    for (; nextComponent < destroyComponents_.size(); ++nextComponent) {
      Component* c = destroyComponents_[nextComponent].Get();
      // A component whose object is queued as well is left to DestroyTreeNow, so its hooks run
      // once, with the rest of the object.
      if (c && !c->owner_->destroyQueued_) DestroyComponentNow(*c);
    }
    for (; nextObject < destroyObjects_.size(); ++nextObject) {
      GameObject* obj = destroyObjects_[nextObject].Get();
      if (!obj || obj->dying_) continue;
      // A child queued with its parent goes with the parent.
      const Transform* parent = obj->transform().Parent();
      if (parent && parent->gameObject().destroyQueued_) continue;
      DestroyTreeNow(*obj);
    }
  }
  // Cleared only when both walks are done, as hooks append to these queues meanwhile.
  destroyComponents_.clear();
  destroyObjects_.clear();
}

GameObject* Engine::Find(std::string_view name) const {
  // Slots may be null while a destroy is in progress. With several matches, the object created
  // first wins.
  for (const auto& obj : objects_) {
    if (obj && obj->live_ && obj->ActiveInHierarchy() && !obj->destroyQueued_ && obj->name == name) return obj.get();
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& obj : objects_) {
    if (obj && obj->live_ && obj->ActiveInHierarchy() && !obj->destroyQueued_ && obj->tag == tag) return obj.get();
  }
  return nullptr;
}

bool Engine::SendMessage(std::string_view objectName, std::string_view message, const std::string& argument) {
  GameObject* found = Find(objectName);
  if (!found) {
    Log::Warning("message " + std::string(message) + " has no receiver: no active object " + std::string(objectName));
    return false;
  }
  // A receiver may destroy its own object outside a frame; the checked reference notices.
  const Ref<GameObject> target(found);
  // The reference is tested before each size read, because the components go with the object.
  for (size_t i = 0; target && i < target->components_.size(); ++i) {
    Component& c = *target->components_[i];
    if (c.IsActiveAndEnabled() && !c.destroyQueued_) c.OnMessage(message, argument);
  }
  // True means that the object was found, even if none of its components was enabled to take the
  // message.
  return true;
}

namespace {
// Receivers by checked reference: a hook may destroy others, or send this from inside the frame walk.
std::vector<Ref<Component>> Receivers(const std::vector<Component*>& behaviours) {
  std::vector<Ref<Component>> receivers;
  receivers.reserve(behaviours.size());
  for (Component* c : behaviours) {
    if (c) receivers.emplace_back(c);
  }
  return receivers;
}
}  // namespace

void Engine::NotifyApplicationPause(bool paused) {
  for (const Ref<Component>& ref : Receivers(behaviours_)) {
    // Components attached by a hook during this walk are not in the snapshot and miss this notice;
    // ones destroyed meanwhile read as null.
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void Engine::NotifyApplicationQuit() {
  for (const Ref<Component>& ref : Receivers(behaviours_)) {
    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationQuit();
  }
}

}  // namespace engine
