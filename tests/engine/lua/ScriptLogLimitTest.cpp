#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/lua/ScriptLogLimit.h"

namespace {

using namespace std::chrono_literals;

TEST(ScriptLogLimit, ABurstThenASteadyRateAndACountOfWhatWasDropped) {
  struct Step {
    std::chrono::milliseconds at;
    bool write;
    int64_t droppedBefore;
    bool firstDrop;
  };
  // Three at once, then two a second; a run of drops is told once, until the bucket is full again.
  const std::vector<Step> steps = {
      {0ms, true, 0, false},     {0ms, true, 0, false},     {0ms, true, 0, false},     {0ms, false, 0, true},
      {100ms, false, 0, false},  {499ms, false, 0, false},  {500ms, true, 3, false},   {500ms, false, 0, false},
      {1000ms, true, 1, false},  {10000ms, true, 0, false}, {10000ms, true, 0, false}, {10000ms, true, 0, false},
      {10000ms, false, 0, true}, {9000ms, false, 0, false},  // a clock that steps back gives nothing back
      {20000ms, true, 2, false}, {19000ms, true, 0, false},  // nor does it take anything away
      {19000ms, true, 0, false}, {19000ms, false, 0, true},
  };
  engine::ScriptLogLimit limit(3, 2);
  const auto start = engine::ScriptLogLimit::Clock::time_point(1h);
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto verdict = limit.Admit(start + steps[i].at);
    EXPECT_EQ(verdict.write, steps[i].write) << "step " << i;
    EXPECT_EQ(verdict.droppedBefore, steps[i].droppedBefore) << "step " << i;
    EXPECT_EQ(verdict.firstDrop, steps[i].firstDrop) << "step " << i;
  }
}

}  // namespace
