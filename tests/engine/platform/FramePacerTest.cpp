// Frames paced to a rate on a clock the test moves: frames of any cost come out at the rate on
// average, slow ones are never slowed further, a stall is not made up by a burst, rate 0 never waits.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/platform/FramePacer.h"

namespace {

using engine::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

/// A clock that moves only when a frame works or the pacer sleeps.
struct FakeTime {
  Clock::time_point now{};
  FramePacer Pacer(int fps) {
    return FramePacer(fps, {[this] { return now; }, [this](Clock::time_point t) { now = std::max(now, t); }});
  }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct RateCase {
  int fps;
  microseconds work;  // each frame's own cost
  double seconds;     // 300 frames from the end of the first to the end of the last
};

TEST(FramePacer, ThreeHundredFramesTakeTheirTurnsWhateverTheyCost) {
  const RateCase cases[] = {
      {60, microseconds(2000), 299.0 / 60},  // cheap frames wait out their turn
      {60, microseconds(0), 299.0 / 60},     // so do empty ones
      {30, microseconds(5000), 299.0 / 30},   {120, microseconds(1000), 299.0 / 120},
      {60, microseconds(25000), 299 * 0.025},  // too slow for the rate: no wait at all
      {0, microseconds(2000), 299 * 0.002},    // uncapped
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " per second, frames of " << c.work.count() << " us");
    FakeTime time;
    FramePacer pacer = time.Pacer(c.fps);
    time.now += c.work;
    pacer.EndFrame();
    const Clock::time_point first = time.now;
    for (int frame = 1; frame < 300; ++frame) {
      time.now += c.work;
      pacer.EndFrame();
    }
    EXPECT_NEAR(Seconds(time.now - first), c.seconds, 1e-3);
    const double work = 299 * Seconds(c.work);
    EXPECT_NEAR(Seconds(pacer.Waited()), std::max(0.0, c.seconds - work), 1e-3);
  }
}

TEST(FramePacer, AStallIsNotMadeUpWithABurst) {
  FakeTime time;
  FramePacer pacer = time.Pacer(60);
  std::vector<Clock::time_point> ends;
  for (int frame = 0; frame < 20; ++frame) {
    time.now += frame == 10 ? milliseconds(500) : milliseconds(2);
    pacer.EndFrame();
    ends.push_back(time.now);
  }
  for (size_t i = 12; i < ends.size(); ++i) {
    EXPECT_NEAR(Seconds(ends[i] - ends[i - 1]), 1.0 / 60, 1e-4) << "frame " << i;
  }
}

TEST(FramePacer, AFrameABitLateIsCaughtUpByTheNext) {
  FakeTime time;
  FramePacer pacer = time.Pacer(60);
  time.now += milliseconds(1);
  pacer.EndFrame();
  const Clock::time_point first = time.now;
  // One frame of 25 ms among cheap ones: the ones after keep the count, so ten turns take ten turns.
  for (int frame = 1; frame <= 10; ++frame) {
    time.now += frame == 3 ? milliseconds(25) : milliseconds(1);
    pacer.EndFrame();
  }
  EXPECT_NEAR(Seconds(time.now - first), 10.0 / 60, 1e-4);
}

TEST(FramePacer, TheRealClockSleeps) {
  FramePacer pacer(100);
  const Clock::time_point start = Clock::now();
  for (int frame = 0; frame < 6; ++frame) pacer.EndFrame();
  // Five turns of 10 ms after the first frame; sleeping never wakes early.
  EXPECT_GE(Clock::now() - start, milliseconds(50));
  EXPECT_GE(pacer.Waited(), milliseconds(45));
}

}  // namespace
