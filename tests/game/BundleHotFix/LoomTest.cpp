#include "BundleHotFix/Loom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/TestWorld.h"

namespace {

using BundleHotFix::Loom;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Waits (bounded) until condition holds; the worker threads need real time.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 5000ms) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class LoomTest : public ::testing::Test {
 protected:
  LoomTest() { Loom::ReleaseInstance(); }
  ~LoomTest() override {
    EXPECT_TRUE(WaitFor([] { return Loom::numThreads == 0; })) << "work items still running";
  }
  test::TestWorld world;
  std::vector<std::string> journal;
  double Now() { return world.engine().time().TimeSinceStart(); }
};

TEST_F(LoomTest, TheFirstUseCreatesOneDispatcherObject) {
  Loom* first = Loom::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&first->gameObject(), world.engine().Find("Loom"));
  EXPECT_EQ(Loom::Instance(), first);
  Loom::QueueOnMainThread([] {});
  EXPECT_EQ(world.engine().FindObjectsOfType<Loom>().size(), 1u);
}

TEST_F(LoomTest, AWorkItemAsTheFirstUseCreatesTheDispatcherToo) {
  Loom::RunAsync([] {});
  EXPECT_NE(world.engine().Find("Loom"), nullptr);
}

TEST_F(LoomTest, ADispatcherPlacedInTheSceneIsUsed) {
  Loom* placed = world.engine().CreateObject("Dispatcher").AddComponent<Loom>();
  EXPECT_EQ(Loom::Instance(), placed);
  EXPECT_EQ(world.engine().Find("Loom"), nullptr);
}

TEST_F(LoomTest, ActionsFromWorkersRunOnTheMainThreadInQueueOrder) {
  Loom::Instance();
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  Loom::QueueOnMainThread([&] { journal.push_back("main 1"); });
  std::thread worker([&] {
    for (const char* name : {"worker 1", "worker 2", "worker 3"}) {
      Loom::QueueOnMainThread([&, name] {
        journal.push_back(name);
        ranOn.push_back(std::this_thread::get_id());
      });
    }
  });
  worker.join();
  Loom::QueueOnMainThread([&] { journal.push_back("main 2"); });
  EXPECT_TRUE(journal.empty()) << "queued actions ran before a dispatch";
  world.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"main 1", "worker 1", "worker 2", "worker 3", "main 2"}));
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, mainThread));
}

TEST_F(LoomTest, AnActionQueuedByAnActionRunsOneFrameLater) {
  Loom::QueueOnMainThread([&] {
    journal.push_back("first");
    Loom::QueueOnMainThread([&] { journal.push_back("second"); });
  });
  world.Step();
  EXPECT_EQ(journal, std::vector<std::string>{"first"});
  world.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
}

TEST_F(LoomTest, ADelayedActionRunsAtTheFirstDispatchItIsDue) {
  Loom::Instance();
  world.Step(3);
  const double queuedAt = Now();
  double ranAt = -1.0;
  Loom::QueueOnMainThread([&] { ranAt = Now(); }, 0.5f);
  double lastDispatchBefore = queuedAt;
  while (ranAt < 0.0 && Now() < queuedAt + 2.0) {
    lastDispatchBefore = Now();
    world.Step();
  }
  ASSERT_GE(ranAt, 0.0) << "never ran";
  EXPECT_GE(ranAt, queuedAt + 0.5 - 1e-6);
  EXPECT_LT(lastDispatchBefore, queuedAt + 0.5 - 1e-6) << "ran a frame late";
}

TEST_F(LoomTest, ANegativeDelayIsDueAtTheNextDispatchAfterTheImmediateActions) {
  Loom::QueueOnMainThread([&] { journal.push_back("delayed"); }, -1.0f);
  Loom::QueueOnMainThread([&] { journal.push_back("immediate"); });
  world.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"immediate", "delayed"}));
  world.Step(5);
  EXPECT_EQ(journal.size(), 2u);
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0) << "a run item stayed in the delayed queue";
}

TEST_F(LoomTest, AFailingMainThreadActionIsLoggedAndTheBatchGoesOn) {
  Loom::QueueOnMainThread([] { throw std::runtime_error("bad row"); });
  Loom::QueueOnMainThread([&] { journal.push_back("after"); });
  world.Step();
  EXPECT_EQ(journal, std::vector<std::string>{"after"});
  EXPECT_EQ(world.log().Count("Loom main-thread action failed: bad row"), 1);
}

TEST_F(LoomTest, ANinthWorkItemWaitsForOneOfEightToEnd) {
  ASSERT_EQ(Loom::maxThreads, 8);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started{0};
  for (int i = 0; i < 8; ++i) {
    Loom::RunAsync([&started, released] {
      ++started;
      released.wait();
    });
  }
  ASSERT_TRUE(WaitFor([&] { return started == 8; })) << "eight items did not run at once";
  EXPECT_EQ(Loom::numThreads, 8);

  std::atomic<bool> ninthHandedOut{false};
  std::atomic<bool> ninthRan{false};
  std::thread caller([&] {
    Loom::RunAsync([&ninthRan] { ninthRan = true; });
    ninthHandedOut = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ninthHandedOut) << "RunAsync went past the cap";
  EXPECT_FALSE(ninthRan);
  release.set_value();
  caller.join();
  EXPECT_TRUE(WaitFor([&] { return ninthRan.load(); }));
}

TEST_F(LoomTest, AFailingWorkItemFreesItsSlotAndIsLogged) {
  for (int i = 0; i < 8; ++i) Loom::RunAsync([] { throw std::runtime_error("unpack failed"); });
  ASSERT_TRUE(WaitFor([] { return Loom::numThreads == 0; })) << "a failed item kept its slot";
  std::atomic<bool> ran{false};
  Loom::RunAsync([&ran] { ran = true; });
  EXPECT_TRUE(WaitFor([&] { return ran.load(); }));
  EXPECT_TRUE(WaitFor([&] { return world.log().Count("Loom work item failed: unpack failed") == 8; }));
}

TEST_F(LoomTest, OnceItsObjectIsGoneNoNewDispatcherIsMadeAndActionsAreDroppedWithAWarning) {
  Loom* first = Loom::Instance();
  first->gameObject().SetActive(false);
  EXPECT_EQ(Loom::Instance(), nullptr);
  bool ran = false;
  Loom::QueueOnMainThread([&] { ran = true; });
  world.Step();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(world.log().Contains("Loom: no main-thread dispatcher any more; queued action dropped"));
  EXPECT_EQ(world.engine().FindObjectsOfType<Loom>().size(), 0u);
}

}  // namespace
