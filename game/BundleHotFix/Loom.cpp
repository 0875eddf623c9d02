#include "BundleHotFix/Loom.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/threads/ThreadPool.h"

namespace BundleHotFix {
namespace {

engine::ThreadPool& Pool() {
  static engine::ThreadPool pool(static_cast<size_t>(Loom::maxThreads));
  return pool;
}

void RunLogged(const std::function<void()>& action, const char* what) {
  try {
    action();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(what) + e.what());
  } catch (...) {
    engine::Log::Error(std::string(what) + "unknown error");
  }
}

}  // namespace

Loom* Loom::Instance() {
  Initialize();
  std::lock_guard lock(instanceLock);
  return _instance;
}

void Loom::Initialize() {
  if (initialized || !engine::Engine::HasCurrent()) return;
  // Scene objects are main-thread work; a worker's action waits for the main thread's next use.
  if (mainThread.load() != std::thread::id() && std::this_thread::get_id() != mainThread.load()) return;
  engine::GameObject& object = engine::Engine::Current().CreateObject("Loom");
  object.MarkPersistent();
  object.AddComponent<Loom>();  // its Awake sets the flag
}

void Loom::Awake() {
  std::lock_guard lock(instanceLock);
  _instance = this;
  initialized = true;
  mainThread = std::this_thread::get_id();
  dispatchTime = engine::Engine::Current().time().TimeSinceStart();
}

void Loom::Forget() {
  std::lock_guard lock(instanceLock);
  if (_instance != this) return;
  _instance = nullptr;
  initialized = false;
}

void Loom::ReleaseInstance() {
  std::lock_guard lock(instanceLock);
  _instance = nullptr;
  initialized = false;
}

double Loom::QueueTime() {
  if (std::this_thread::get_id() == mainThread && engine::Engine::HasCurrent()) {
    return engine::Engine::Current().time().TimeSinceStart();
  }
  return dispatchTime;
}

void Loom::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

void Loom::QueueOnMainThread(Action action, float time) {
  Initialize();
  // Held while appending, so the dispatcher cannot go away under a worker's feet.
  std::lock_guard lock(instanceLock);
  if (!_instance) {
    engine::Log::Warning("Loom: no main-thread dispatcher any more; queued action dropped");
    return;
  }
  if (time == 0.0f) {
    std::lock_guard actions(_instance->_actionsLock);
    _instance->_actions.push_back(std::move(action));
    return;
  }
  const double due = QueueTime() + time;
  std::lock_guard delayed(_instance->_delayedLock);
  _instance->_delayed.push_back({due, std::move(action)});
}

void Loom::RunAsync(Action action) {
  Initialize();
  ++numThreads;
  if (!Pool().Submit([action = std::move(action)] { RunAction(action); })) --numThreads;
}

void Loom::RunAction(const Action& action) {
  RunLogged(action, "Loom work item failed: ");
  --numThreads;
}

void Loom::Update() {
  const double now = engine::Engine::Current().time().TimeSinceStart();
  dispatchTime = now;
  {
    std::lock_guard lock(_actionsLock);
    _currentActions.clear();
    _currentActions.swap(_actions);
  }
  for (const Action& action : _currentActions) RunLogged(action, "Loom main-thread action failed: ");

  {
    std::lock_guard lock(_delayedLock);
    _currentDelayed.clear();
    std::erase_if(_delayed, [&](DelayedQueueItem& item) {
      if (item.time > now) return false;
      _currentDelayed.push_back(std::move(item));
      return true;
    });
  }
  for (const DelayedQueueItem& item : _currentDelayed) RunLogged(item.action, "Loom main-thread action failed: ");
}

}  // namespace BundleHotFix
