/*
 * Checks the dispatcher that runs work items on up to eight threads and carries actions back to
 * the main thread. QueueOnMainThread only stores an action; it runs when the world is stepped, so
 * the cases queue first and step afterwards. Work items run in real time regardless of steps and
 * are awaited with WaitFor. Only main-thread actions write the fixture's journal, which is why it
 * needs no lock.
 */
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
#include "engine/assets/SceneManager.h"

namespace {

using BundleHotFix::Loom;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Waits (bounded) until condition holds; the worker threads need real time.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 5000ms) {
  const auto deadline = Clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds returns at once
  // whatever the limit.
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class LoomTest : public ::testing::Test {
 protected:
  // The destructor body runs before the members are destroyed, so work items still under way can
  // finish while the world and the journal exist.
  ~LoomTest() override {
    EXPECT_TRUE(WaitFor([] { return Loom::numThreads() == 0; })) << "work items still running";
  }
  test::TestWorld world;
  std::vector<std::string> journal;
  // Engine time, the clock that delays are measured against, not the real time used by WaitFor.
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
  // The object bears another name, so the dispatcher must be found by its component; no object
  // called Loom may appear beside it.
  Loom* placed = world.engine().CreateObject("Dispatcher").AddComponent<Loom>();
  EXPECT_EQ(Loom::Instance(), placed);
  EXPECT_EQ(world.engine().Find("Loom"), nullptr);
}

TEST_F(LoomTest, ActionsFromWorkersRunOnTheMainThreadInQueueOrder) {
  // The dispatcher has to exist before the worker queues anything, since a worker never makes one.
  Loom::Instance();
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  Loom::QueueOnMainThread([&] { journal.push_back("main 1"); });
  std::thread worker([&] {
    for (const char* name : {"worker 1", "worker 2", "worker 3"}) {
      // The name is captured by value because the loop variable is gone by the time the action
      // runs.
      Loom::QueueOnMainThread([&, name] {
        journal.push_back(name);
        ranOn.push_back(std::this_thread::get_id());
      });
    }
  });
  // Joining here fixes the expected order: the worker's three actions are all queued before "main
  // 2".
  worker.join();
  Loom::QueueOnMainThread([&] { journal.push_back("main 2"); });
  EXPECT_TRUE(journal.empty()) << "queued actions ran before a dispatch";
  world.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"main 1", "worker 1", "worker 2", "worker 3", "main 2"}));
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, mainThread));
}

TEST_F(LoomTest, AnActionQueuedByAnActionRunsOneFrameLater) {
  // The inner action waits for the next dispatch, so an action that keeps queueing itself cannot
  // hold a frame for ever.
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
  // Moves the clock away from its start, so a delay counted from zero instead of from the moment
  // of queueing would come out too early.
  world.Step(3);
  const double queuedAt = Now();
  double ranAt = -1.0;
  Loom::QueueOnMainThread([&] { ranAt = Now(); }, 0.5f);
  double lastDispatchBefore = queuedAt;
  // Remembers the time before each step, and gives up after two seconds of engine time. If the
  // action is queued at 1.0, it must run at 1.5 or later and the time before that step must be
  // below 1.5; the 1e-6 allows for rounding.
  while (ranAt < 0.0 && Now() < queuedAt + 2.0) {
    lastDispatchBefore = Now();
    world.Step();
  }
  ASSERT_GE(ranAt, 0.0) << "never ran";
  EXPECT_GE(ranAt, queuedAt + 0.5 - 1e-6);
  EXPECT_LT(lastDispatchBefore, queuedAt + 0.5 - 1e-6) << "ran a frame late";
}

TEST_F(LoomTest, ANegativeDelayIsDueAtTheNextDispatchAfterTheImmediateActions) {
  // Queued first yet run second: a dispatch takes the immediate actions before the delayed ones
  // that are due.
  Loom::QueueOnMainThread([&] { journal.push_back("delayed"); }, -1.0f);
  Loom::QueueOnMainThread([&] { journal.push_back("immediate"); });
  world.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"immediate", "delayed"}));
  // An action left in the delayed queue would run again during these steps.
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

// With eight items running a ninth is queued, not waited for: the main thread goes on with its frames.
TEST_F(LoomTest, ANinthWorkItemIsQueuedBehindEightWithoutHoldingTheMainThread) {
  ASSERT_EQ(Loom::maxThreads, 8);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  // Each copy of the item holds its own shared_future, so all of them can wait on the one promise.
  const auto item = [&running, &mostAtOnce, released] {
    const int now = ++running;
    // Raises the maximum unless another thread has stored a higher one. A failed exchange reloads
    // seen: with now 5 and seen 3, if another item stores 6 first, seen becomes 6 and the loop
    // ends.
    for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
    }
    released.wait();
    --running;
  };
  for (int i = 0; i < 8; ++i) Loom::RunAsync(item);
  // All eight slots must be taken before the ninth item is started, or it could run at once.
  ASSERT_TRUE(WaitFor([&] { return running == 8; })) << "eight items did not run at once";

  std::atomic<bool> ninthRan{false};
  const auto before = Clock::now();
  Loom::RunAsync([&ninthRan] { ninthRan = true; });
  EXPECT_LT(Clock::now() - before, 20ms) << "RunAsync waited for a slot";
  // The count includes items still waiting for a slot: eight running and one queued.
  EXPECT_EQ(Loom::numThreads(), 9);
  int framesMeanwhile = 0;
  for (; framesMeanwhile < 20; ++framesMeanwhile) world.Step();
  EXPECT_FALSE(ninthRan) << "the ninth ran past the cap";
  release.set_value();
  EXPECT_TRUE(WaitFor([&] { return ninthRan.load(); }));
  EXPECT_EQ(mostAtOnce, 8);
}

TEST_F(LoomTest, AFailingWorkItemFreesItsSlotAndIsLogged) {
  // Eight failures are enough to fill every slot, so a slot that was not given back would show in
  // the wait below.
  for (int i = 0; i < 8; ++i) Loom::RunAsync([] { throw std::runtime_error("unpack failed"); });
  ASSERT_TRUE(WaitFor([] { return Loom::numThreads() == 0; })) << "a failed item kept its slot";
  std::atomic<bool> ran{false};
  Loom::RunAsync([&ran] { ran = true; });
  EXPECT_TRUE(WaitFor([&] { return ran.load(); }));
  // The log lines are awaited separately, so the check does not depend on whether a failure is
  // logged before or after its slot is freed.
  EXPECT_TRUE(WaitFor([&] { return world.log().Count("Loom work item failed: unpack failed") == 8; }));
}

TEST_F(LoomTest, TheDispatcherItMadeSurvivesASceneLoadWithItsQueue) {
  Loom* first = Loom::Instance();
  std::thread worker([&] { Loom::QueueOnMainThread([&] { journal.push_back("queued before the load"); }); });
  worker.join();
  ASSERT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("BundleHotFixExample").Loaded());
  world.Step();
  EXPECT_EQ(Loom::Instance(), first);
  EXPECT_EQ(journal, std::vector<std::string>{"queued before the load"});
  EXPECT_FALSE(world.log().Contains("queued action dropped"));
}

// A dispatcher that goes anyway (one placed in a scene, or destroyed) is replaced by the next use on
// the main thread; a worker never makes one, its action is dropped with a warning.
TEST_F(LoomTest, ADispatcherThatIsGoneIsReplacedByTheNextUseOnTheMainThreadOnly) {
  Loom* first = Loom::Instance();
  // Deactivating the object is enough for its dispatcher to count as gone.
  first->gameObject().SetActive(false);
  std::thread worker([&] { Loom::QueueOnMainThread([&] { journal.push_back("from the worker"); }); });
  worker.join();
  EXPECT_TRUE(world.log().Contains("Loom: no main-thread dispatcher any more; queued action dropped"));
  EXPECT_EQ(world.engine().FindObjectsOfType<Loom>().size(), 0u) << "a worker made a scene object";

  // Creates the replacement. The worker's dropped action is not carried over, so only this one
  // reaches the journal.
  Loom::QueueOnMainThread([&] { journal.push_back("from the main thread"); });
  Loom* second = Loom::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  world.Step();
  EXPECT_EQ(journal, std::vector<std::string>{"from the main thread"});
}

// A work item belongs to the game it was started by: its hand-back reaches that game's dispatcher even
// while a newer engine is the current one.
TEST_F(LoomTest, AWorkItemHandsBackToTheGameThatStartedIt) {
  Loom::Instance();
  std::promise<void> newerUp;
  const std::shared_future<void> started = newerUp.get_future().share();
  std::atomic<bool> queued{false};
  // The item is started under the first world but held until the second one is up, so it queues
  // its action while the newer engine is current.
  Loom::RunAsync([this, started, &queued] {
    started.wait();
    Loom::QueueOnMainThread([this] { journal.push_back("handed back"); });
    queued = true;
  });
  {
    test::TestWorld newer;
    newerUp.set_value();
    // The newer world must stay alive until the action has been queued; otherwise the hand-back
    // could take place with no second engine around.
    ASSERT_TRUE(WaitFor([&] { return queued.load(); }));
    newer.Step(2);
    EXPECT_EQ(newer.engine().Find("Loom"), nullptr) << "the newer game made a dispatcher for another's work";
    EXPECT_TRUE(journal.empty());
  }
  // Only a step of the world that started the item delivers its action.
  world.Step();
  EXPECT_EQ(journal, std::vector<std::string>{"handed back"});
}

}  // namespace
