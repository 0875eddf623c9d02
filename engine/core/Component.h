#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// Behaviour attached to a scene object. The engine calls the hooks below on fixed occasions,
/// in the frame order of MainLoop.cpp.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  /// Starts a timed routine under name; it runs at once until its first wait. A second start runs a second
  /// instance. It is this component's from the first instruction: stopping or deactivating ends it.
  RoutineHandle StartRoutine(std::string_view name, Routine routine);
  /// Stops every running instance started under name.
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  int RunningRoutineCount(std::string_view name) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  /// A named message with a text argument sent to this component's object by name.
  virtual void OnMessage(std::string_view message, const std::string& argument) {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  bool enabledNotified_ = false;  // OnEnable ran and OnDisable is owed
  size_t behaviourSlot_ = 0;      // place in the engine's component list
  size_t startSlot_ = 0;          // place in the engine's start queue while queued
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace engine

// GameObject needs the complete Component; it defines Component::GetComponent after itself.
#include "engine/core/GameObject.h"
