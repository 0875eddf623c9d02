/*
 * Checks when routines start, resume and end. A routine runs at once to its first wait, then goes
 * on during later frames, and the tests follow it through tick counters or the frame number it
 * notes when it resumes. World.Step moves the frames on, so each expected number follows from the
 * steps taken. A routine belongs to the component that started it and ends when it is stopped by
 * name or its object is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestWorld.h"

namespace {

class Host : public engine::Component {};

// Never ends by itself, so ticks is one for the start plus one for each frame it lived through.
// The counter is held by reference and must outlive the routine.
engine::Routine CountFrames(int& ticks) {
  for (;;) {
    ++ticks;
    co_await engine::NextFrame();
  }
}

engine::Routine NoteFrameAfterSeconds(Host& host, double seconds, uint64_t& resumedFrame) {
  co_await engine::WaitSeconds(seconds);
  resumedFrame = host.gameObject().engine().time().FrameCount();
}

struct Fixture {
  // Must stay the first member: host is initialised from it.
  test::TestWorld world;
  Host* host = world.engine().CreateObject("Host").AddComponent<Host>();
  uint64_t Frame() { return world.engine().time().FrameCount(); }
};

TEST(Routine, StopByNameEndsEveryInstanceAndADoubleStartRunsTwo) {
  Fixture f;
  int walkTicks = 0;
  int idleTicks = 0;
  f.host->StartRoutine("Walk", CountFrames(walkTicks));
  f.host->StartRoutine("Walk", CountFrames(walkTicks));
  f.host->StartRoutine("Idle", CountFrames(idleTicks));
  EXPECT_EQ(f.host->RunningRoutineCount("Walk"), 2);
  EXPECT_EQ(walkTicks, 2) << "each instance runs at once to its first wait";

  f.world.Step(3);
  // Two instances with one tick each from the start and three from the frames: 2 * (1 + 3) = 8.
  EXPECT_EQ(walkTicks, 8);

  f.host->StopRoutine("Walk");
  f.world.Step(3);
  EXPECT_EQ(f.host->RunningRoutineCount("Walk"), 0);
  EXPECT_EQ(walkTicks, 8);
  EXPECT_EQ(f.host->RunningRoutineCount("Idle"), 1);
  // Idle was not stopped, so it has its first tick and all six frames.
  EXPECT_EQ(idleTicks, 7);
}

TEST(Routine, DeactivatingTheObjectOrItsParentEndsItsRoutinesForGood) {
  Fixture f;
  engine::GameObject& child = f.world.engine().CreateObject("Child");
  child.transform().SetParent(&f.host->transform());
  Host* childHost = child.AddComponent<Host>();
  int hostTicks = 0;
  int childTicks = 0;
  f.host->StartRoutine("Walk", CountFrames(hostTicks));
  childHost->StartRoutine("Walk", CountFrames(childTicks));

  // Only the parent is switched, yet the child's routine ends too. Switching it back on revives
  // neither, so both counters stay at the tick from their start.
  f.host->gameObject().SetActive(false);
  f.host->gameObject().SetActive(true);
  f.world.Step(3);

  EXPECT_EQ(f.host->RunningRoutineCount("Walk"), 0);
  EXPECT_EQ(childHost->RunningRoutineCount("Walk"), 0);
  EXPECT_EQ(hostTicks, 1);
  EXPECT_EQ(childTicks, 1);
  EXPECT_EQ(f.world.engine().routines().ActiveCount(), 0u);
}

TEST(Routine, DestroyingTheObjectEndsItsRoutines) {
  Fixture f;
  int ticks = 0;
  f.host->StartRoutine("Walk", CountFrames(ticks));
  // Takes effect at the end of the next frame, which gives the routine one tick after the one from
  // its start.
  engine::GameObject::Destroy(f.host->gameObject());
  f.world.Step(3);
  EXPECT_EQ(ticks, 2) << "it runs until the end of the frame that destroys its object, never after";
  EXPECT_EQ(f.world.engine().routines().ActiveCount(), 0u);
}

TEST(Routine, StartOnAnInactiveObjectIsRefusedWithAWarning) {
  Fixture f;
  int ticks = 0;
  f.host->gameObject().SetActive(false);
  // CountFrames is called before StartRoutine can refuse, so zero ticks also show that creating a
  // routine runs none of its body.
  const engine::RoutineHandle handle = f.host->StartRoutine("Walk", CountFrames(ticks));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(f.world.log().Contains("routine Walk not started"));
}

struct SecondsCase {
  int framesBeforeStart;
  double seconds;
  uint64_t resumeFrame;  // the first frame whose game time is at or after start + seconds
};

class WaitSecondsTest : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(WaitSecondsTest, ResumesOnTheFirstFrameAtOrAfterTheDueTime) {
  const SecondsCase c = GetParam();
  Fixture f;
  f.world.Step(c.framesBeforeStart);
  uint64_t resumed = 0;
  f.host->StartRoutine("Wait", NoteFrameAfterSeconds(*f.host, c.seconds, resumed));

  // Stops one frame short of the expected one. For {10, 0.25, 25} that is 25 - 10 - 1 = 14 steps,
  // to frame 24, and the single step after it must resume the routine.
  f.world.Step(static_cast<int>(c.resumeFrame) - c.framesBeforeStart - 1);
  EXPECT_EQ(resumed, 0u) << "one frame early";
  f.world.Step();
  EXPECT_EQ(resumed, c.resumeFrame);
}

// These frames follow from 60 frames a second: 0.5 s is 30 frames, counted from the frame of the
// start. 0.501 s falls just after frame 30 and so waits for 31. A wait of zero seconds still gives
// up the current frame: started at 5, it resumes at 6.
INSTANTIATE_TEST_SUITE_P(FixedClock, WaitSecondsTest,
                         ::testing::Values(SecondsCase{0, 0.5, 30}, SecondsCase{1, 0.5, 31}, SecondsCase{10, 0.25, 25},
                                           SecondsCase{0, 0.1, 6}, SecondsCase{0, 0.501, 31}, SecondsCase{5, 0.0, 6}));

engine::Routine WaitForInner(Host& host, std::vector<std::string>& journal) {
  const engine::Time& time = host.gameObject().engine().time();
  // The lambda captures nothing on purpose. Its closure is gone once this statement ends, while
  // the coroutine lives on, so captures would dangle. The parameters are references kept by the
  // coroutine, to objects that outlast it.
  const engine::RoutineHandle inner =
      host.StartRoutine("Inner", [](std::vector<std::string>& j, const engine::Time& clock) -> engine::Routine {
        co_await engine::WaitSeconds(0.1);
        j.push_back("inner done " + std::to_string(clock.FrameCount()));
      }(journal, time));
  co_await engine::WaitRoutine(inner);
  journal.push_back("outer resumes " + std::to_string(time.FrameCount()));
}

TEST(Routine, WaitingForAnotherRoutineResumesInTheFrameAfterItEnds) {
  Fixture f;
  std::vector<std::string> journal;
  f.host->StartRoutine("Outer", WaitForInner(*f.host, journal));
  f.world.Step(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"inner done 6", "outer resumes 7"}));
}

TEST(Routine, WaitingForAStoppedRoutineResumesTheNextFrame) {
  Fixture f;
  std::vector<std::string> journal;
  f.host->StartRoutine("Outer", WaitForInner(*f.host, journal));
  f.world.Step(2);
  // Inner never writes its line, since it was due in frame 6. Outer must still wake, or a stopped
  // routine would block those waiting for it forever.
  f.host->StopRoutine("Inner");
  f.world.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"outer resumes 3"}));
}

engine::Routine NoteFrameWhen(Host& host, const bool& condition, uint64_t& resumedFrame) {
  // The reference leads to the caller's variable, so a change made between frames is seen at the
  // next check.
  co_await engine::WaitUntil([&condition] { return condition; });
  resumedFrame = host.gameObject().engine().time().FrameCount();
}

TEST(Routine, WaitUntilResumesInTheFirstLaterFrameWhereTheConditionHolds) {
  Fixture f;
  bool ready = false;
  uint64_t resumed = 0;
  f.host->StartRoutine("Wait", NoteFrameWhen(*f.host, ready, resumed));
  f.world.Step(3);
  EXPECT_EQ(resumed, 0u);
  ready = true;
  f.world.Step();
  EXPECT_EQ(resumed, 4u);

  // A condition that already holds still waits for the next frame.
  resumed = 0;
  f.host->StartRoutine("Wait", NoteFrameWhen(*f.host, ready, resumed));
  EXPECT_EQ(resumed, 0u);
  f.world.Step();
  EXPECT_EQ(resumed, 5u);
}

engine::Routine StopSelfAfterTwoTicks(Host& host, int& ticks) {
  for (;;) {
    // Stopping does not cut the body off here: it runs on to the co_await below and is not resumed
    // from there.
    if (++ticks == 2) host.StopRoutine("Self");
    co_await engine::NextFrame();
  }
}

TEST(Routine, ARoutineThatStopsItselfRunsNoFurther) {
  Fixture f;
  int ticks = 0;
  int twinTicks = 0;
  const engine::RoutineHandle handle = f.host->StartRoutine("Self", StopSelfAfterTwoTicks(*f.host, ticks));
  f.host->StartRoutine("Self", CountFrames(twinTicks));
  f.world.Step(5);

  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(twinTicks, 1) << "stopping by name stops the twin too, before its turn in that frame";
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(f.world.engine().routines().ActiveCount(), 0u);
}

engine::Routine SwitchOwnObjectOff(Host& host, int& ticks) {
  co_await engine::NextFrame();
  ++ticks;
  // The tick before this line counts, the one after the next wait must not.
  host.gameObject().SetActive(false);
  co_await engine::NextFrame();
  ++ticks;
}

TEST(Routine, ARoutineThatDeactivatesItsOwnObjectEnds) {
  Fixture f;
  int ticks = 0;
  f.host->StartRoutine("Off", SwitchOwnObjectOff(*f.host, ticks));
  f.world.Step(4);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(f.world.engine().routines().ActiveCount(), 0u);
}

}  // namespace
