// Destruction, activation and routines at awkward moments: each case once crashed or double-called.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "common/HookRecorder.h"
#include "common/TestWorld.h"

namespace {

using test::Journal;
using test::Recorder;

TEST(Lifecycle, DestroyImmediateFromAnUpdateWaitsForTheEndOfTheFrame) {
  Journal journal;
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  auto* killer = engine.CreateObject("Killer").AddComponent<Recorder>(journal, "K");
  auto* victim = engine.CreateObject("Victim").AddComponent<Recorder>(journal, "V");
  world.Step();
  // Drops the entries of waking and of frame 1, leaving frame 2 to compare.
  journal.clear();
  const engine::Ref<engine::GameObject> victimObject(&victim->gameObject());
  killer->onUpdate = [&](Recorder&) {
    // Inside a frame even the immediate form is put off. The victim stays in memory until the
    // frame ends but gets neither Update nor LateUpdate after this call, only OnDisable and
    // OnDestroy.
    engine.DestroyImmediate(victim->gameObject());
    EXPECT_TRUE(victimObject) << "freed while the frame still walks its components";
  };
  world.Step();

  const Journal expected = {"2 K:Update", "2 K:LateUpdate", "2 V:OnDisable", "2 V:OnDestroy"};
  EXPECT_EQ(journal, expected);
  EXPECT_FALSE(victimObject);
}

// The owner is switched off inside the first slice, which still runs on to its wait. One tick is
// therefore right, and a second would mean the routine was resumed.
engine::Routine SwitchOwnerOffThenCount(Recorder& self, int& ticks) {
  self.gameObject().SetActive(false);
  ++ticks;
  co_await engine::NextFrame();
  ++ticks;
}

// The routine stops itself while it is running, so its name must already be known during the first
// slice. Stopping does not interrupt that slice; it prevents the next one.
engine::Routine StopSelfByNameThenCount(Recorder& self, int& ticks) {
  self.StopRoutine("Self");
  ++ticks;
  co_await engine::NextFrame();
  ++ticks;
}

TEST(Lifecycle, ARoutineEndedBeforeItsFirstWaitNeverResumes) {
  Journal journal;
  test::TestWorld world;
  auto* off = world.engine().CreateObject("Off").AddComponent<Recorder>(journal, "Off");
  auto* stop = world.engine().CreateObject("Stop").AddComponent<Recorder>(journal, "Stop");
  int offTicks = 0;
  int stopTicks = 0;
  off->StartRoutine("Off", SwitchOwnerOffThenCount(*off, offTicks));
  stop->StartRoutine("Self", StopSelfByNameThenCount(*stop, stopTicks));
  // StartRoutine has already run the first slice when it returns, so both routines have ended
  // before a frame is stepped.
  EXPECT_EQ(off->RunningRoutineCount("Off"), 0);
  EXPECT_EQ(stop->RunningRoutineCount("Self"), 0);
  world.Step(3);

  EXPECT_EQ(offTicks, 1) << "resumed on an inactive object";
  EXPECT_EQ(stopTicks, 1) << "resumed after being stopped by name";
  EXPECT_EQ(world.engine().routines().ActiveCount(), 0u);
}

TEST(Lifecycle, AChildMadeInAwakeActivatedInOnEnableAndDestroyedInStartGetsEachHookOnce) {
  Journal journal;
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  engine::GameObject* child = nullptr;
  // An unborn object holds its hooks back until MakeLive, which leaves time to install the
  // callbacks that Awake and OnEnable will need.
  engine::GameObject& parent = engine.CreateUnbornObject("Parent");
  auto* host = parent.AddComponent<Recorder>(journal, "P");
  host->onAwake = [&](Recorder& self) {
    child = &engine.CreateObject("Child");
    // Switched off before the recorder is added, so the child does not wake here but in the
    // parent's OnEnable. MakeLive is still at work on the parent's tree then and must not wake the
    // child a second time.
    child->SetActive(false);
    child->AddComponent<Recorder>(journal, "C");
    child->transform().SetParent(&self.transform());
  };
  host->onEnable = [&](Recorder&) { child->SetActive(true); };
  // Start runs before the Updates, so the child gets its own Start but no Update in frame 1, and
  // its removal comes at the end of that frame.
  host->onStart = [&](Recorder&) { engine.Destroy(*child); };
  engine.MakeLive(parent);
  world.Step(2);

  // The child was enabled first, so it starts first; the parent's Start then sends it away.
  const Journal expected = {"0 P:Awake",     "0 P:OnEnable",  "0 C:Awake",  "0 C:OnEnable",
                            "1 C:Start",     "1 P:Start",     "1 P:Update", "1 P:LateUpdate",
                            "1 C:OnDisable", "1 C:OnDestroy", "2 P:Update", "2 P:LateUpdate"};
  EXPECT_EQ(journal, expected);
}

TEST(Lifecycle, AnUnbornTreeSwitchedOffComesAliveAsleepAndWakesWhenSwitchedOn) {
  Journal journal;
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  engine::GameObject& parent = engine.CreateUnbornObject("Parent");
  engine::GameObject& child = engine.CreateUnbornObject("Child");
  child.transform().SetParent(&parent.transform());
  parent.AddComponent<Recorder>(journal, "P");
  child.AddComponent<Recorder>(journal, "C");
  // Switching off a tree that was never live must be remembered: MakeLive then runs no hook, for
  // the child either, although the child itself was never switched off.
  parent.SetActive(false);
  engine.MakeLive(parent);
  EXPECT_FALSE(parent.ActiveInHierarchy());
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_EQ(journal, Journal{});

  parent.SetActive(true);
  EXPECT_TRUE(child.ActiveInHierarchy());
  // One switch on the parent wakes the whole tree, with the parent's Awake and OnEnable both ahead
  // of the child's.
  const Journal expected = {"0 P:Awake", "0 P:OnEnable", "0 C:Awake", "0 C:OnEnable"};
  EXPECT_EQ(journal, expected);
}

TEST(Lifecycle, AComponentTakingTheMemoryOfADestroyedOneIsUpdatedOncePerFrame) {
  Journal journal;
  test::TestWorld world;
  engine::GameObject& obj = world.engine().CreateObject("Host");
  // Queued here and freed by the step below, so the next component of the same type and size may
  // get the same address. A list still holding the old address would then update New twice in a
  // frame.
  world.engine().Destroy(*obj.AddComponent<Recorder>(journal, "Old"));
  world.Step();
  obj.AddComponent<Recorder>(journal, "New");
  journal.clear();
  world.Step();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "2 New:Update"), 1);
}

TEST(Lifecycle, AChildCreatedAndParentedInAwakeIsEnabledOnce) {
  Journal journal;
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  engine::GameObject& parent = engine.CreateUnbornObject("Parent");
  parent.AddComponent<Recorder>(journal, "P")->onAwake = [&](Recorder& self) {
    // Unlike a child that is switched off first, this one is active and wakes inside the parent's
    // Awake, before it is parented. It is thus already enabled when the parent's turn to enable
    // comes, and must not be enabled again with the tree.
    engine::GameObject& child = engine.CreateObject("Child");
    child.AddComponent<Recorder>(journal, "C");
    child.transform().SetParent(&self.transform());
  };
  engine.MakeLive(parent);

  const Journal expected = {"0 P:Awake", "0 C:Awake", "0 C:OnEnable", "0 P:OnEnable"};
  EXPECT_EQ(journal, expected);
}

TEST(Lifecycle, APauseReceiverThatDestroysAnotherIsSafeOutsideAFrame) {
  Journal journal;
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  struct Pauser : engine::Component {
    std::function<void()> onPause;
    int pauses = 0;
    void OnApplicationPause(bool) override {
      ++pauses;
      if (onPause) onPause();
    }
  };
  auto* first = engine.CreateObject("First").AddComponent<Pauser>();
  auto* second = engine.CreateObject("Second").AddComponent<Pauser>();
  engine::GameObject& secondObject = second->gameObject();
  first->onPause = [&] { engine.DestroyImmediate(secondObject); };
  // Lets both components start before the notification, which is then sent outside any frame.
  world.Step();
  engine.NotifyApplicationPause(true);  // the second is gone before its turn: no call into freed memory

  EXPECT_EQ(first->pauses, 1);
  // No frame has been stepped since the notification, so the destruction was complete when that
  // call returned.
  EXPECT_EQ(engine.Find("Second"), nullptr);
}

/// Runs its action when the routine holding it unwinds, as a scope guard inside a routine does.
struct OnUnwind {
  explicit OnUnwind(std::function<void()> a) : action(std::move(a)) {}
  std::function<void()> action;
  // A copy would run the action a second time when it was destroyed.
  OnUnwind(const OnUnwind&) = delete;
  OnUnwind& operator=(const OnUnwind&) = delete;
  ~OnUnwind() {
    if (action) action();
  }
};

engine::Routine WaitWithCleanup(std::function<void()> cleanup) {
  // The guard lives in the routine's own frame. The loop never finishes by itself, so the cleanup
  // runs when the suspended routine is stopped or its component is destroyed.
  const OnUnwind guard(std::move(cleanup));
  for (;;) co_await engine::NextFrame();
}

engine::Routine CountEveryFrame(int& ticks) {
  for (;;) {
    // Counts before the wait, so starting the routine already adds one tick.
    ++ticks;
    co_await engine::NextFrame();
  }
}

TEST(Lifecycle, RoutinesWhoseCleanupStartsRoutinesOfTheirComponentStopCleanly) {
  for (const bool byDestroy : {false, true}) {
    SCOPED_TRACE(byDestroy ? "the object is destroyed" : "stopped by name");
    Journal journal;
    test::TestWorld world;
    auto* host = world.engine().CreateObject("Host").AddComponent<Recorder>(journal, "H");
    int replacements = 0;
    int others = 0;
    // Enough of them that a list which moves its entries would move them while it is walked.
    for (int i = 0; i < 8; ++i) {
      // While the engine is removing a guarded routine, its cleanup adds a new one to the same
      // component. The removal must therefore cope with a list that grows under it.
      host->StartRoutine("Guarded", WaitWithCleanup([host, &replacements] {
                           host->StartRoutine("Replacement", CountEveryFrame(replacements));
                         }));
    }
    host->StartRoutine("Other", CountEveryFrame(others));
    world.Step();
    if (byDestroy) {
      world.engine().DestroyImmediate(host->gameObject());
      // Taken after the destruction, because the cleanups may have run a first slice of their
      // replacements by then. What counts is that the numbers do not rise in the next three
      // frames.
      const int replacementsThen = replacements;
      const int othersThen = others;
      world.Step(3);
      EXPECT_EQ(replacements, replacementsThen) << "nothing of a destroyed component resumes";
      EXPECT_EQ(others, othersThen);
      // The host is gone in this case, so the checks below must not touch it.
      continue;
    }
    // One call stops all eight routines of that name, and must spare the eight replacements that
    // appear under another name while it works.
    host->StopRoutine("Guarded");
    EXPECT_EQ(host->RunningRoutineCount("Guarded"), 0);
    EXPECT_EQ(host->RunningRoutineCount("Replacement"), 8);
    EXPECT_EQ(host->RunningRoutineCount("Other"), 1);
    world.Step();
    // Eight first slices and eight resumed ones make 16. The other routine has one tick from its
    // start and one from each of two steps, which makes 3.
    EXPECT_EQ(replacements, 16) << "each replacement ran its first slice, then one frame";
    EXPECT_EQ(others, 3);
  }
}

TEST(Lifecycle, AHookThatThrowsEndsTheFrameAndTheNextFrameRuns) {
  Journal journal;
  test::TestWorld world;
  auto* thrower = world.engine().CreateObject("Thrower").AddComponent<Recorder>(journal, "T");
  world.Step();
  thrower->onUpdate = [](Recorder&) { throw std::runtime_error("broken hook"); };
  EXPECT_THROW(world.Step(), std::runtime_error);
  // If the engine still believed it was in a frame, the immediate destruction below would be put
  // off and Late would still be found.
  EXPECT_FALSE(world.engine().InFrame());

  thrower->onUpdate = nullptr;
  engine::GameObject& late = world.engine().CreateObject("Late");
  world.engine().DestroyImmediate(late);  // outside a frame it goes at once, as it should
  EXPECT_EQ(world.engine().Find("Late"), nullptr);
  world.Step();
  // The broken frame was counted as frame 2, so the one after it is 3 and runs through to
  // LateUpdate.
  EXPECT_EQ(journal.back(), "3 T:LateUpdate");
}

TEST(Lifecycle, TwoEnginesInOneProcessKeepTheirOwnObjectsLayersCamerasAndClocks) {
  test::TestWorld a;
  test::TestWorld b;
  // Layer names belong to an engine, so the other one answers -1, its value for an unknown name.
  a.engine().layers().Define(9, "OnlyInA");
  EXPECT_EQ(b.engine().layers().NameToLayer("OnlyInA"), -1);

  a.engine().CreateObject("Only A");
  // Different step counts show that neither clock is shared: one engine reads 5 and the other 2.
  a.Step(5);
  b.Step(2);
  EXPECT_EQ(a.engine().time().FrameCount(), 5u);
  EXPECT_EQ(b.engine().time().FrameCount(), 2u);
  EXPECT_NE(a.engine().Find("Only A"), nullptr);
  EXPECT_EQ(b.engine().Find("Only A"), nullptr);
}

}  // namespace
