#pragma once
// Worker threads: a fixed set of threads taking work items from one queue.
// Depends on: log only.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// A fixed number of worker threads running queued work items in the order they were submitted.
/// An item that throws is logged at error level and its thread takes the next item.
class ThreadPool {
 public:
  using WorkItem = std::function<void()>;

  /// Starts threadCount workers (at least one). With maxInFlight above 0, Submit waits while that many
  /// items are queued or running.
  explicit ThreadPool(size_t threadCount, size_t maxInFlight = 0);
  /// Shutdown.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  /// Queues item; blocks while the in-flight cap is reached. False (item dropped) once shut down.
  bool Submit(WorkItem item);
  /// Stops taking items, lets the workers finish every queued item, then joins them. Idempotent; never from a work
  /// item.
  void Shutdown();
  /// Blocks until no item is queued or running.
  void WaitIdle();
  /// Items queued or running.
  size_t InFlight() const;
  size_t ThreadCount() const { return workers_.size(); }

 private:
  void WorkerLoop();
  void RunOne(WorkItem& item);

  const size_t maxInFlight_;
  mutable std::mutex lock_;
  std::condition_variable workReady_;
  std::condition_variable slotFreed_;
  std::deque<WorkItem> queue_;
  size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace engine
