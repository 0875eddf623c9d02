#pragma once
// Hands work from worker threads back to the main thread, and runs work items on worker threads.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Component.h"

namespace BundleHotFix {

/// An action due from engine time `time` (seconds) on.
struct DelayedQueueItem {
  double time = 0.0;  // double: a float's steps grow coarser than a frame after a long session
  std::function<void()> action;
};

/// The main-thread queue: every frame it runs the actions queued since the last frame, then the
/// delayed ones that have come due. Class-wide calls may come from any thread; their state (the
/// dispatcher in use, the worker threads, the counters) belongs to the game root, and a work item hands
/// back to the root that started it. The dispatcher it makes itself survives scene loads, so its queue outlives the
/// scene that first used it; when a dispatcher goes anyway, the next use on the main thread makes another.
class Loom : public engine::Component {
 public:
  using Action = std::function<void()>;

  /// Work items that run at once; more wait in the pool's queue.
  static constexpr int maxThreads = 8;
  /// Work items handed out and not yet finished.
  static std::atomic<int>& numThreads();

  /// The dispatcher in use (set up at the first call), or null once it has gone with its scene.
  static Loom* Instance();
  /// Creates the scene object "Loom" with its dispatcher when there is none, on the main thread while the
  /// game runs.
  static void Initialize();
  /// Runs action on the main thread at the next dispatch.
  static void QueueOnMainThread(Action action);
  /// time 0: as above; any other time: once the engine time has passed now + time.
  static void QueueOnMainThread(Action action, float time);
  /// Runs action on a pool thread. Never waits: with maxThreads items running it is queued behind them.
  static void RunAsync(Action action);
  /// Runs a work item on its pool thread; an error it raises is logged, and its slot is freed in every case.
  static void RunAction(const Action& action);

  void Awake() override;
  void Update() override;
  void OnDisable() override { Forget(); }
  void OnDestroy() override { Forget(); }

  struct Runner;

 private:
  /// The runner of the work item this thread runs, else the game root's.
  static Runner& ThisRunner();
  void Forget();
  static double QueueTime(const Runner& runner);

  std::mutex _actionsLock;
  std::vector<Action> _actions;
  std::mutex _delayedLock;
  std::vector<DelayedQueueItem> _delayed;
  std::vector<Action> _currentActions;
  std::vector<DelayedQueueItem> _currentDelayed;
};

}  // namespace BundleHotFix
