#include "BundleHotFix/Loom.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/threads/ThreadPool.h"
#include "foundation/GameRoot.h"

namespace BundleHotFix {

// The class-wide state of one game root. Its worker threads are joined first when it goes, so a
// work item still finishing hands back to a runner that is there.
struct Loom::Runner {
  std::mutex instanceLock;
  Loom* instance = nullptr;
  std::atomic<bool> initialized{false};
  // Engine time is main-thread state: workers use the time of the last dispatch instead.
  std::atomic<double> dispatchTime{0.0};
  std::atomic<std::thread::id> mainThread;
  std::atomic<int> numThreads{0};
  std::mutex poolLock;
  std::unique_ptr<engine::ThreadPool> pool;  // made at the first work item; last, so it goes first
};

namespace {

thread_local Loom::Runner* workerRunner = nullptr;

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

Loom::Runner& Loom::ThisRunner() { return workerRunner ? *workerRunner : GameRoot::Current().Get<Runner>(); }

std::atomic<int>& Loom::numThreads() { return ThisRunner().numThreads; }

Loom* Loom::Instance() {
  Initialize();
  Runner& runner = ThisRunner();
  std::lock_guard lock(runner.instanceLock);
  return runner.instance;
}

void Loom::Initialize() {
  if (!GameRoot::Running()) return;
  Runner& runner = ThisRunner();
  if (runner.initialized) return;
  // Scene objects are main-thread work; a worker's action waits for the main thread's next use.
  if (runner.mainThread.load() != std::thread::id() && std::this_thread::get_id() != runner.mainThread.load()) return;
  if (workerRunner) return;
  engine::GameObject& object = GameRoot::Current().engine().CreateObject("Loom");
  object.MarkPersistent();
  object.AddComponent<Loom>();  // its Awake sets the flag
}

void Loom::Awake() {
  Runner& runner = ThisRunner();
  std::lock_guard lock(runner.instanceLock);
  runner.instance = this;
  runner.initialized = true;
  runner.mainThread = std::this_thread::get_id();
  runner.dispatchTime = gameObject().engine().time().TimeSinceStart();
}

void Loom::Forget() {
  Runner& runner = ThisRunner();
  std::lock_guard lock(runner.instanceLock);
  if (runner.instance != this) return;
  runner.instance = nullptr;
  runner.initialized = false;
}

double Loom::QueueTime(const Runner& runner) {
  if (std::this_thread::get_id() == runner.mainThread && !workerRunner && GameRoot::Running()) {
    return GameRoot::Current().engine().time().TimeSinceStart();
  }
  return runner.dispatchTime;
}

void Loom::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

void Loom::QueueOnMainThread(Action action, float time) {
  Initialize();
  Runner& runner = ThisRunner();
  // Held while appending, so the dispatcher cannot go away under a worker's feet.
  std::lock_guard lock(runner.instanceLock);
  if (!runner.instance) {
    engine::Log::Warning("Loom: no main-thread dispatcher any more; queued action dropped");
    return;
  }
  if (time == 0.0f) {
    std::lock_guard actions(runner.instance->_actionsLock);
    runner.instance->_actions.push_back(std::move(action));
    return;
  }
  const double due = QueueTime(runner) + time;
  std::lock_guard delayed(runner.instance->_delayedLock);
  runner.instance->_delayed.push_back({due, std::move(action)});
}

void Loom::RunAsync(Action action) {
  Initialize();
  Runner& runner = ThisRunner();
  ++runner.numThreads;
  engine::ThreadPool* pool = nullptr;
  {
    std::lock_guard lock(runner.poolLock);
    if (!runner.pool) runner.pool = std::make_unique<engine::ThreadPool>(static_cast<size_t>(maxThreads));
    pool = runner.pool.get();
  }
  const bool queued = pool->Submit([&runner, action = std::move(action)] {
    workerRunner = &runner;
    RunAction(action);
    workerRunner = nullptr;
  });
  if (!queued) --runner.numThreads;
}

void Loom::RunAction(const Action& action) {
  RunLogged(action, "Loom work item failed: ");
  --ThisRunner().numThreads;
}

void Loom::Update() {
  const double now = gameObject().engine().time().TimeSinceStart();
  ThisRunner().dispatchTime = now;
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
