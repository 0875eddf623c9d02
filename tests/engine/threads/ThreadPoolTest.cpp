/*
 * Runs the pool on real threads and checks what callers may rely on: accepted items run, Shutdown
 * drains the queue and joins, and the cap bounds unfinished items. Tests that need an item to stay
 * running hold it on a Gate, so the pool's state stands still while it is checked. Anything an
 * item captures by reference must outlive the item, so each test waits, shuts down or joins before
 * its last checks.
 */
#include "engine/threads/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/log/Log.h"

namespace {

using namespace std::chrono_literals;

/// A gate work items wait on until the test opens it.
struct Gate {
  std::promise<void> open;
  // Declared after the promise because its initialiser uses it. A shared future lets several items
  // wait on one gate, as the cap test does with two.
  std::shared_future<void> opened = open.get_future().share();
  void Wait() const { opened.wait(); }
  // A promise takes its value once, so a second Open on the same gate would throw.
  void Open() { open.set_value(); }
};

TEST(ThreadPool, ShutdownRunsEveryQueuedItemAndJoins) {
  std::atomic<int> done{0};
  engine::ThreadPool pool(3);
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(pool.Submit([&done] {
      std::this_thread::sleep_for(10us);
      ++done;
    }));
  }
  pool.Shutdown();
  EXPECT_EQ(done, 200);
  EXPECT_EQ(pool.InFlight(), 0u);
  pool.Shutdown();  // a second call is harmless
}

TEST(ThreadPool, ItemsRunAtOnceOnEveryThread) {
  constexpr int kThreads = 4;
  engine::ThreadPool pool(kThreads);
  EXPECT_EQ(pool.ThreadCount(), 4u);
  std::atomic<int> arrived{0};
  std::atomic<int> sawAll{0};
  for (int i = 0; i < kThreads; ++i) {
    pool.Submit([&] {
      ++arrived;
      // Every item waits for all the others: this only ends if they really run side by side.
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (arrived < kThreads && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      if (arrived == kThreads) ++sawAll;
    });
  }
  pool.WaitIdle();
  EXPECT_EQ(sawAll, kThreads);
}

TEST(ThreadPool, SubmitWaitsAtTheCapUntilASlotFrees) {
  engine::ThreadPool pool(2, 2);
  Gate gate;
  pool.Submit([&gate] { gate.Wait(); });
  pool.Submit([&gate] { gate.Wait(); });
  std::atomic<bool> thirdQueued{false};
  std::thread submitter([&] {
    pool.Submit([] {});
    thirdQueued = true;
  });
  // Gives the submitter time to reach its Submit and block there. Both slots stay taken until the
  // gate opens.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(thirdQueued) << "a third item got in past a cap of 2";
  EXPECT_EQ(pool.InFlight(), 2u);
  gate.Open();
  submitter.join();
  EXPECT_TRUE(thirdQueued);
  pool.WaitIdle();
  EXPECT_EQ(pool.InFlight(), 0u);
}

TEST(ThreadPool, AFailingItemIsLoggedAndItsThreadTakesTheNext) {
  engine::LogCapture log;
  // With a cap of 1, the later Submits get in only if each throwing item gives its slot back.
  engine::ThreadPool pool(1, 1);
  pool.Submit([] { throw std::runtime_error("disk on fire"); });
  pool.Submit([] { throw 42; });
  std::atomic<bool> ranAfter{false};
  pool.Submit([&ranAfter] { ranAfter = true; });
  pool.WaitIdle();
  EXPECT_TRUE(ranAfter);
  EXPECT_EQ(log.Count("work item failed: disk on fire"), 1);
  EXPECT_EQ(log.Count("work item failed: unknown error"), 1);
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 2);
}

TEST(ThreadPool, RefusesWorkOnceShutDown) {
  engine::LogCapture log;
  engine::ThreadPool pool(1);
  pool.Shutdown();
  bool ran = false;
  EXPECT_FALSE(pool.Submit([&ran] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(log.Contains("thread pool is shut down"));
}

// A caller waiting at the cap is let go by the shutdown itself, not left waiting for a slot that the
// running items may not free for a long time.
TEST(ThreadPool, ASubmitWaitingAtTheCapIsRefusedAsSoonAsTheShutdownBegins) {
  engine::LogCapture log;
  engine::ThreadPool pool(1, 1);
  Gate gate;
  pool.Submit([&gate] { gate.Wait(); });
  // -1 means no answer yet, 0 refused and 1 accepted.
  std::atomic<int> answer{-1};
  std::thread submitter([&] { answer = pool.Submit([] {}) ? 1 : 0; });
  std::this_thread::sleep_for(50ms);
  // Shutdown joins the worker, which is held by the gate. Called on this thread it would never
  // return, since the gate is opened further down.
  std::thread stopper([&] { pool.Shutdown(); });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (answer == -1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(answer, 0) << "the waiting Submit was not refused while the running item went on";
  gate.Open();
  submitter.join();
  stopper.join();
  EXPECT_TRUE(log.Contains("thread pool is shut down"));
}

}  // namespace
