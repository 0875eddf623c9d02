#pragma once
// The engine: owns every scene object, the frame loop and a table of the services its modules install.
// Depends on: core, input, io, prefs, log. Knows nothing of the game, nor of the modules above core
// (assets, physics, ...): they install themselves as services and plug into the frame's stages.
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/ObjectTable.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Stage.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/Paths.h"

namespace engine {

class Prefs;
class DeviceInfo;

struct EngineOptions {
  bool fixedClock = true;
  uint64_t seed = 1;
  Paths paths;
};

/// The game's screen: its size, and where it lies in the window (lower-left corner, pixels) when the
/// window's shape leaves bars around it.
struct Screen {
  int width = 540;
  int height = 960;
  int x = 0;
  int y = 0;
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  RoutineScheduler& routines() { return routines_; }
  Screen& screen() { return screen_; }
  Layers& layers() { return layers_; }
  const Layers& layers() const { return layers_; }
  const Paths& paths() const { return paths_; }
  Prefs& prefs() { return *prefs_; }
  DeviceInfo& device() { return *device_; }

  /// Hands a module's service to the engine, which keeps it until after every object is gone.
  template <class T>
  T& Install(std::unique_ptr<T> service);
  /// The installed service of type T, or null.
  template <class T>
  T* Find() const;
  /// The installed service of type T; installing it is the composer's job (see engine/runtime).
  template <class T>
  T& Get() const;

  /// Runs handler in stage at every frame, after the handlers added before it.
  void AddStageHandler(Stage stage, StageHandler& handler);
  void RemoveStageHandler(Stage stage, StageHandler& handler);
  /// The fixed physics steps: handler steps and dispatches its callbacks once per fixed step.
  void SetFixedStepHandler(FixedStepHandler* handler) { fixedStep_ = handler; }

  /// A new live, active root object.
  GameObject& CreateObject(std::string name);
  /// A new object that runs no hooks until MakeLive; file loaders build into these.
  GameObject& CreateUnbornObject(std::string name);
  /// Brings an unborn tree to life: Awake and OnEnable run for its active parts.
  void MakeLive(GameObject& root);
  /// Marks for destruction at the end of the frame.
  void Destroy(GameObject& obj);
  void Destroy(Component& component);
  /// Destroys at once outside a frame. Inside a frame (any hook, routine or callback) the object is
  /// destroyed at the end of the frame instead, as Destroy does: the frame's walks may still hold it.
  void DestroyImmediate(GameObject& obj);
  /// Destroys several roots at once outside a frame, in time linear in the number of objects.
  void DestroyImmediate(const std::vector<GameObject*>& roots);

  /// First active object with this name, or null.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  /// Every object, in creation order.
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
  int ObjectCount() const { return static_cast<int>(objects_.size()) - deadObjects_; }

  /// Delivers a named message with a text argument to every component of the named active object.
  bool SendMessage(std::string_view objectName, std::string_view message, const std::string& argument);

  /// One frame in the fixed order of MainLoop.cpp; realDelta is used only by the real clock.
  void RunFrame(double realDelta = 0.0);
  void RunFrames(int count);
  /// True while the frame's hooks, routines and callbacks run (not in the scene change and render stages).
  bool InFrame() const { return inFrame_; }

  void NotifyApplicationPause(bool paused);
  void NotifyApplicationQuit();

 private:
  friend class GameObject;
  friend class Component;
  class FrameScope;
  class DestroyScope;
  class HandlerWalk;
  struct ServiceSlot {
    const void* key;
    std::unique_ptr<void, void (*)(void*)> service;
  };
  template <class T>
  static const void* ServiceKey() {
    static const char key = 0;
    return &key;
  }

  void RunStage(Stage stage, double realDelta);
  void RunHandlers(Stage stage);
  void OnComponentAttached(Component& c);
  void WakeComponent(Component& c);
  void QueueStart(Component& c);
  void OnActivated(GameObject& obj);
  void OnDeactivated(GameObject& obj);
  void OnEnabledChanged(Component& c);
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  static bool IsTicking(const Component& c);
  void RunFixedSteps();
  void FlushDestroyed();
  void DestroyTreeNow(GameObject& root);
  void DestroyComponentNow(Component& c);
  void ForgetComponent(Component& c);
  void MarkDestroyQueued(GameObject& obj);
  void Compact();

  Time time_;
  Input input_;
  Random random_;
  RoutineScheduler routines_;
  Screen screen_;
  Layers layers_;
  Paths paths_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<DeviceInfo> device_;
  ObjectTable* objectTable_;
  uint64_t nextInstanceId_ = 1;
  std::vector<ServiceSlot> services_;
  std::vector<std::vector<StageHandler*>> stageHandlers_;
  FixedStepHandler* fixedStep_ = nullptr;
  int walkingStage_ = -1;  // the stage whose handlers are being called, or -1

  // Freed objects and components leave null slots that Compact removes once no walk is running.
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> behaviours_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startWalk_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  int deadObjects_ = 0;
  int deadBehaviours_ = 0;
  int destroyDepth_ = 0;
  double physicsAccumulator_ = 0.0;
  bool inFrame_ = false;
};

template <class T>
T& Engine::Install(std::unique_ptr<T> service) {
  assert(Find<T>() == nullptr && "one service of a type per engine");
  T& ref = *service;
  services_.push_back({ServiceKey<T>(), {service.release(), [](void* p) { delete static_cast<T*>(p); }}});
  return ref;
}

template <class T>
T* Engine::Find() const {
  for (const auto& slot : services_) {
    if (slot.key == ServiceKey<T>()) return static_cast<T*>(slot.service.get());
  }
  return nullptr;
}

template <class T>
T& Engine::Get() const {
  T* service = Find<T>();
  assert(service && "service not installed; build the engine with engine/runtime");
  if (!service) std::terminate();
  return *service;
}

template <class T>
T* Engine::FindObjectOfType() const {
  for (const auto& obj : objects_) {
    if (!obj || !obj->ActiveInHierarchy() || !obj->live_ || obj->destroyQueued_) continue;
    if (T* c = obj->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType() const {
  std::vector<T*> found;
  for (const auto& obj : objects_) {
    if (!obj || !obj->ActiveInHierarchy() || !obj->live_ || obj->destroyQueued_) continue;
    for (const auto& c : obj->Components()) {
      if (auto* typed = dynamic_cast<T*>(c.get())) found.push_back(typed);
    }
  }
  return found;
}

}  // namespace engine
