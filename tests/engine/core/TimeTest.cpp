#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
