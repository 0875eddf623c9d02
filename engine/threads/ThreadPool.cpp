/*
 * Runs submitted work on a fixed set of threads sharing one queue, with lock_ guarding queue_,
 * running_ and stopping_. Submit waits for room and queues an item, a thread in WorkerLoop takes
 * it from the front and passes it to RunOne, and the end of the item wakes the waiters on
 * slotFreed_. Once Shutdown raises stopping_, new items are refused.
 */
#include "engine/threads/ThreadPool.h"

#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine {

ThreadPool::ThreadPool(size_t threadCount, size_t maxInFlight) : maxInFlight_(maxInFlight) {
  const size_t count = threadCount == 0 ? 1 : threadCount;
  workers_.reserve(count);
  for (size_t i = 0; i < count; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() { Shutdown(); }

bool ThreadPool::Submit(WorkItem item) {
  std::unique_lock lock(lock_);
  // Queued and running items both fill the cap: with a cap of 4, three queued and one running make
  // the caller wait. Testing stopping_ here lets Shutdown release a blocked submitter.
  slotFreed_.wait(lock, [this] { return stopping_ || maxInFlight_ == 0 || queue_.size() + running_ < maxInFlight_; });
  if (stopping_) {
    Log::Warning("thread pool is shut down; work item dropped");
    return false;
  }
  queue_.push_back(std::move(item));
  workReady_.notify_one();
  return true;
}

void ThreadPool::Shutdown() {
  {
    std::lock_guard lock(lock_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
  }
  workReady_.notify_all();
  slotFreed_.notify_all();
  // Joined without holding the lock, because each worker needs it to drain the queue and leave its
  // loop.
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void ThreadPool::WaitIdle() {
  std::unique_lock lock(lock_);
  slotFreed_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

size_t ThreadPool::InFlight() const {
  std::lock_guard lock(lock_);
  return queue_.size() + running_;
}

void ThreadPool::WorkerLoop() {
  std::unique_lock lock(lock_);
  while (true) {
    workReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Queued items still run after Shutdown: a submitted item is never silently lost.
    if (queue_.empty()) return;
    WorkItem item = std::move(queue_.front());
    queue_.pop_front();
    // Counted under the same lock as the pop, so WaitIdle cannot see the item as neither queued
    // nor running.
    ++running_;
    lock.unlock();
    RunOne(item);
    item = nullptr;  // the item's captures die outside the lock, before the slot counts as free
    lock.lock();
    --running_;
    // Submit and WaitIdle share this condition with different tests, so waking one thread could
    // pick one that cannot go on.
    slotFreed_.notify_all();
  }
}

void ThreadPool::RunOne(WorkItem& item) {
  try {
    item();
  } catch (const std::exception& e) {
    Log::Error(std::string("work item failed: ") + e.what());
  } catch (...) {
    Log::Error("work item failed: unknown error");
  }
}

}  // namespace engine
