#pragma once
// The engine: owns every scene object and the services the frame loop drives.
// Depends on: core, input, assets, pool, prefs, io, log. Knows nothing of the game.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/io/Paths.h"

namespace engine {

class ComponentRegistry;
class SceneManager;
class PoolManager;
class Resources;
class Prefs;
class DeviceInfo;
class PhysicsWorld;

struct EngineOptions {
  bool fixedClock = true;
  uint64_t seed = 1;
  Paths paths;
};

/// A stage the frame loop runs in the physics slot: fixed steps, then their contact callbacks.
class FixedStepStage {
 public:
  virtual ~FixedStepStage() = default;
  virtual void FixedStep(float dt) = 0;
  virtual void DispatchEvents() = 0;
};

/// The last stage of a frame; reads the scene, never changes it.
class RenderStage {
 public:
  virtual ~RenderStage() = default;
  virtual void Render() = 0;
};

struct Screen {
  int width = 540;
  int height = 960;
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this process; there is one at a time.
  static Engine& Current();
  static bool HasCurrent();

  Time& time() { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  RoutineScheduler& routines() { return routines_; }
  Screen& screen() { return screen_; }
  const Paths& paths() const { return paths_; }
  ComponentRegistry& registry() { return *registry_; }
  SceneManager& scenes() { return *scenes_; }
  PoolManager& pools() { return *pools_; }
  Resources& resources() { return *resources_; }
  Prefs& prefs() { return *prefs_; }
  DeviceInfo& device() { return *device_; }
  PhysicsWorld& physics() { return *physics_; }

  /// A new live, active root object.
  GameObject& CreateObject(std::string name);
  /// A new object that runs no hooks until MakeLive; file loaders build into these.
  GameObject& CreateUnbornObject(std::string name);
  /// Brings an unborn tree to life: Awake and OnEnable run for its active parts.
  void MakeLive(GameObject& root);
  /// Marks for destruction at the end of the frame.
  void Destroy(GameObject& obj);
  void Destroy(Component& component);
  /// Destroys at once; only outside the per-frame hook walks (loaders, scene changes, tests).
  void DestroyImmediate(GameObject& obj);

  /// First active object with this name, or null.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  /// Delivers a named message with a text argument to every component of the named active object.
  bool SendMessage(std::string_view objectName, std::string_view message, const std::string& argument);

  /// One frame in the fixed order of MainLoop.cpp; realDelta is used only by the real clock.
  void RunFrame(double realDelta = 0.0);
  void RunFrames(int count);
  bool InFrame() const { return inFrame_; }

  void NotifyApplicationPause(bool paused);
  void NotifyApplicationQuit();

  void SetFixedStepStage(FixedStepStage* stage) { fixedStage_ = stage; }
  void SetRenderStage(RenderStage* stage) { renderStage_ = stage; }

 private:
  friend class GameObject;
  friend class Component;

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
  void MarkDestroyQueued(GameObject& obj);

  Time time_;
  Input input_;
  Random random_;
  RoutineScheduler routines_;
  Screen screen_;
  Paths paths_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<DeviceInfo> device_;
  std::unique_ptr<PoolManager> pools_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<PhysicsWorld> physics_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> behaviours_;
  std::vector<Component*> walk_;  // reused snapshot of behaviours_ for the hook walks
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startWalk_;
  std::vector<GameObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  FixedStepStage* fixedStage_ = nullptr;
  RenderStage* renderStage_ = nullptr;
  double physicsAccumulator_ = 0.0;
  bool inFrame_ = false;
};

template <class T>
T* Engine::FindObjectOfType() const {
  for (const auto& obj : objects_) {
    if (!obj->ActiveInHierarchy() || !obj->live_ || obj->destroyQueued_) continue;
    if (T* c = obj->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType() const {
  std::vector<T*> found;
  for (const auto& obj : objects_) {
    if (!obj->ActiveInHierarchy() || !obj->live_ || obj->destroyQueued_) continue;
    for (const auto& c : obj->Components()) {
      if (auto* typed = dynamic_cast<T*>(c.get())) found.push_back(typed);
    }
  }
  return found;
}

}  // namespace engine
