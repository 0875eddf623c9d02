#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/TestWorld.h"

namespace {

using engine::Input;
using engine::TouchPhase;

struct FrameStep {
  std::function<void(Input&)> feed;  // raw events arriving before the frame
  std::vector<engine::Touch> expected;
};

void Play(const std::vector<FrameStep>& steps, bool multiTouch = true) {
  test::TestWorld world;
  Input& input = world.engine().input();
  input.multiTouchEnabled = multiTouch;
  for (size_t frame = 0; frame < steps.size(); ++frame) {
    if (steps[frame].feed) steps[frame].feed(input);
    world.Step();
    SCOPED_TRACE("frame " + std::to_string(frame + 1));
    ASSERT_EQ(input.TouchCount(), static_cast<int>(steps[frame].expected.size()));
    for (int i = 0; i < input.TouchCount(); ++i) {
      const engine::Touch& want = steps[frame].expected[static_cast<size_t>(i)];
      EXPECT_EQ(input.GetTouch(i).fingerId, want.fingerId);
      EXPECT_EQ(input.GetTouch(i).phase, want.phase);
      EXPECT_EQ(input.GetTouch(i).position, want.position);
    }
  }
}

TEST(Input, TouchOutsideTheFramesTouchesIsAnEmptyOneWithAnErrorLine) {
  test::TestWorld world;
  Input& input = world.engine().input();
  input.PressTouch(0, {10, 20});
  world.Step();

  for (const int index : {1, -1}) {
    const engine::Touch none = input.GetTouch(index);
    EXPECT_EQ(none.fingerId, -1) << index;
    EXPECT_EQ(none.phase, TouchPhase::Canceled) << index;
    EXPECT_EQ(none.position, glm::vec2(0.0f)) << index;
  }
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 2);
  EXPECT_EQ(input.GetTouch(0).position, glm::vec2(10, 20));
}

TEST(Input, TouchPhasesFollowTheFingerAcrossFrames) {
  Play({
      {[](Input& in) {
         in.PressTouch(0, {10, 20});
       },
       {{0, TouchPhase::Began, {10, 20}}}},
      {nullptr, {{0, TouchPhase::Stationary, {10, 20}}}},
      {[](Input& in) {
         in.MoveTouch(0, {15, 25});
       },
       {{0, TouchPhase::Moved, {15, 25}}}},
      {[](Input& in) {
         in.MoveTouch(0, {15, 25});
       },
       {{0, TouchPhase::Stationary, {15, 25}}}},
      {[](Input& in) {
         in.PressTouch(1, {100, 100});
       },
       {{0, TouchPhase::Stationary, {15, 25}}, {1, TouchPhase::Began, {100, 100}}}},
      {[](Input& in) { in.ReleaseTouch(0); },
       {{0, TouchPhase::Ended, {15, 25}}, {1, TouchPhase::Stationary, {100, 100}}}},
      {[](Input& in) { in.ReleaseTouch(1, true); }, {{1, TouchPhase::Canceled, {100, 100}}}},
      {nullptr, {}},
  });
}

TEST(Input, PressAndReleaseWithinOneFrameShowTheBeginningThenTheEnd) {
  Play({
      {[](Input& in) {
         in.PressTouch(3, {5, 5});
         in.MoveTouch(3, {6, 6});
         in.ReleaseTouch(3);
       },
       {{3, TouchPhase::Began, {6, 6}}}},
      {nullptr, {{3, TouchPhase::Ended, {6, 6}}}},
      {nullptr, {}},
  });
}

TEST(Input, WithoutMultiTouchOnlyTheFirstFingerIsEverReported) {
  Play(
      {
          {[](Input& in) {
             in.PressTouch(0, {1, 1});
             in.PressTouch(1, {2, 2});
           },
           {{0, TouchPhase::Began, {1, 1}}}},
          {[](Input& in) {
             in.MoveTouch(1, {3, 3});
             in.ReleaseTouch(1);
           },
           {{0, TouchPhase::Stationary, {1, 1}}}},
          {[](Input& in) { in.ReleaseTouch(0); }, {{0, TouchPhase::Ended, {1, 1}}}},
          // The second finger came and went while hidden; it must not surface now.
          {nullptr, {}},
          {nullptr, {}},
          {[](Input& in) {
             in.PressTouch(1, {4, 4});
           },
           {{1, TouchPhase::Began, {4, 4}}}},
      },
      false);
}

TEST(Input, MouseClickWithinOneFrameReportsDownAndUp) {
  test::TestWorld world;
  Input& input = world.engine().input();
  input.SetMousePosition({30, 40});
  input.SetMouseButton(0, true);
  input.SetMouseButton(0, false);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.MousePosition(), glm::vec2(30, 40));

  input.SetMouseButton(0, true);
  world.Step();
  world.Step();
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(7));
}

}  // namespace
