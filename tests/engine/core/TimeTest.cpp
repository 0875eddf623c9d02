/*
 * Checks how frame times become game time and physics steps. The first test drives a bare Time
 * with broken readings; the second runs whole engine frames on the real clock and counts the
 * FixedStep calls that reach StepCounter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/TestWorld.h"
#include "engine/core/Stage.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace {

// A clock reading that is not a number of seconds would turn game time and every wait into NaN.
TEST(Time, NanOrInfiniteFrameTimesCountAsZeroWithOneWarning) {
  engine::LogCapture log;
  engine::Time time(false);
  time.Advance(0.1);

  for (const double broken : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()}) {
    time.Advance(broken);
    EXPECT_EQ(time.DeltaTime(), 0.0f) << broken;
    EXPECT_DOUBLE_EQ(time.TimeSinceStart(), 0.1) << broken;
  }
  time.Advance(0.05);

  EXPECT_FLOAT_EQ(time.DeltaTime(), 0.05f);
  EXPECT_DOUBLE_EQ(time.TimeSinceStart(), 0.15);
  EXPECT_TRUE(std::isfinite(time.SmoothDeltaTime()));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Warning), 1);
}

struct StepCounter : engine::FixedStepHandler {
  void FixedStep(float) override { ++steps; }
  void DispatchEvents() override {}
  int steps = 0;
};

// Of 5.7 steps' worth of time five run and 0.7 carries over; the next 0.5 makes 1.2, so one more
// runs. Of 8.5 five run and the rest is dropped: even a kept 0.5 plus 0.7 would have given a step
// in the second frame.
TEST(Time, OnTheRealClockPhysicsCatchesUpAtMostFiveStepsAndKeepsOnlyTheRemainderBelowTheCap) {
  const struct {
    const char* name;
    std::vector<double> frames;  // in fixed steps
    std::vector<int> steps;
  } cases[] = {
      {"five steps and a part", {5.7, 0.5}, {5, 1}},
      {"beyond the cap the backlog is dropped", {8.5, 0.7}, {5, 0}},
  };
  for (const auto& c : cases) {
    test::TestWorld world({.fixedClock = false});
    StepCounter counter;
    world.engine().SetFixedStepHandler(&counter);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      counter.steps = 0;
      world.engine().RunFrame(c.frames[i] * engine::Time::kFixedDeltaTime);
      EXPECT_EQ(counter.steps, c.steps[i]) << c.name << ", frame " << i + 1;
    }
    // The counter is destroyed before the world, so the engine must not keep its address.
    world.engine().SetFixedStepHandler(nullptr);
  }
}

}  // namespace
