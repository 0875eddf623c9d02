/*
 * Checks that a new world steps exactly three counted frames.
 */
#include <gtest/gtest.h>

#include "common/TestWorld.h"

TEST(EngineSmoke, CreatesAndSteps) {
  test::TestWorld world;
  world.Step(3);
  EXPECT_EQ(world.engine().time().FrameCount(), 3u);
}
