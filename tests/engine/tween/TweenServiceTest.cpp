/*
 * Drives tweens through their whole life: created by a call on the service, configured by chained
 * calls on the returned handle, advanced by Tick, and ended by completion, by a stop or by the
 * loss of their target. Most tests call Tick directly, so the elapsed time is exact and no frame
 * runs. The few that step the world instead check where tweens sit in the frame and which clock
 * they follow. Expected positions assume linear easing unless a test sets another ease.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "engine/tween/TweenService.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::TweenService;

constexpr float kEps = 1e-4f;
constexpr float kStep = 1.0f / 60.0f;

class TweenServiceTest : public ::testing::Test {
 protected:
  engine::Transform& Make(const std::string& name) { return world.engine().CreateObject(name).transform(); }
  /// Ticks in frame-sized steps for a whole number of frames covering seconds.
  void Run(double seconds) {
    // Rounding keeps the frame count right when the product falls just short of a whole number:
    // 1.25 s gives 75 frames.
    const long frames = std::lround(seconds * 60.0);
    for (long i = 0; i < frames; ++i) tweens.Tick(kStep);
  }

  test::TestWorld world;
  // Declared after world, because members are initialised in order and this reference comes out of
  // its engine.
  TweenService& tweens = world.engine().Get<TweenService>();
};

TEST_F(TweenServiceTest, AMoveReachesItsEndOnTimeAndCompletesOnce) {
  engine::Transform& t = Make("Hand");
  t.SetLocalPosition({-79, -440, 0});
  int completions = 0;
  auto handle = tweens.MoveLocal(t, {164, -309, 0}, 1.0f).OnComplete([&] { ++completions; });
  tweens.Tick(0.5f);
  EXPECT_NEAR(t.LocalPosition().x, (-79 + 164) / 2.0f, kEps);
  EXPECT_NEAR(t.LocalPosition().y, (-440 - 309) / 2.0f, kEps);
  EXPECT_TRUE(handle.IsActive());
  // The two halves add up to exactly 1 s, so the end position is compared without a tolerance.
  tweens.Tick(0.5f);
  EXPECT_EQ(t.LocalPosition(), glm::vec3(164, -309, 0));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(handle.IsActive());
  // Time after the end must neither call the callback again nor move anything.
  tweens.Tick(1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenServiceTest, ADelayWaitsAndTheStartIsReadWhenItEnds) {
  engine::Transform& t = Make("Row");
  t.SetLocalPosition({-700, 50, 0});
  tweens.MoveLocalAxis(t, 0, 0.0f, 0.2f).SetDelay(0.3f);
  // 0.25 s is still inside the 0.3 s delay, so nothing moves yet.
  tweens.Tick(0.25f);
  EXPECT_EQ(t.LocalPosition().x, -700.0f);
  t.SetLocalPosition({-600, 60, 0});  // moved by other code before the start
  tweens.Tick(0.15f);                 // 0.1 s into the move
  // The start was read as -600, not the -700 at creation. Half of the 0.2 s move has passed, so x
  // is halfway from -600 to 0.
  EXPECT_NEAR(t.LocalPosition().x, -300.0f, 1e-3f);
  EXPECT_EQ(t.LocalPosition().y, 60.0f) << "only x is animated";
  t.SetLocalPosition({t.LocalPosition().x, 70, 0});
  // The small extra carries the total past the end even if the float sums of the earlier ticks
  // fall short.
  tweens.Tick(0.1f + kEps);
  EXPECT_EQ(t.LocalPosition(), glm::vec3(0, 70, 0));
}

TEST_F(TweenServiceTest, TheStartIsReadOnTheFrameTheWaitEndsEvenWithNoTimeLeftInIt) {
  const struct {
    const char* name;
    float delay;
    std::vector<float> ticks;
  } cases[] = {
      {"a delay used up exactly", 0.5f, {0.25f, 0.25f}},
      {"no delay and a frame of no time", 0.0f, {0.0f}},
  };
  for (const auto& c : cases) {
    engine::Transform& t = Make(c.name);
    t.SetLocalPosition({0, 0, 0});
    tweens.MoveLocalAxis(t, 0, 10.0f, 1.0f).SetDelay(c.delay);
    for (const float dt : c.ticks) tweens.Tick(dt);
    EXPECT_EQ(t.LocalPosition().x, 0.0f) << c.name;
    // The start is already fixed at 0, so half a second later x is (0 + 10) / 2 = 5. A start read
    // only now would give (4 + 10) / 2 = 7.
    t.SetLocalPosition({4, 0, 0});  // after the start was read
    tweens.Tick(0.5f);
    EXPECT_NEAR(t.LocalPosition().x, 5.0f, kEps) << c.name;
  }
}

TEST_F(TweenServiceTest, LoopsRepeatByTheirType) {
  const struct {
    LoopType type;
    int loops;
    // Seconds played before the check, with passes of 1 s from 0 to 10. At 1.25 s the second pass
    // is a quarter done: Restart gives 2.5, Yoyo runs back to 7.5, and Incremental adds to the
    // first pass for 12.5. For the endless Yoyo, 100.5 s falls in a forward pass and 101.25 s in a
    // backward one. A count of 0 plays once, and -1 never completes.
    float at;
    float expected;
    bool active;
  } cases[] = {
      {LoopType::Restart, 2, 1.25f, 2.5f, true},      {LoopType::Restart, 2, 3.0f, 10.0f, false},
      {LoopType::Yoyo, 2, 1.25f, 7.5f, true},         {LoopType::Yoyo, 2, 3.0f, 0.0f, false},
      {LoopType::Yoyo, 3, 5.0f, 10.0f, false},        {LoopType::Incremental, 2, 1.25f, 12.5f, true},
      {LoopType::Incremental, 3, 9.0f, 30.0f, false}, {LoopType::Yoyo, -1, 100.5f, 5.0f, true},
      {LoopType::Yoyo, -1, 101.25f, 7.5f, true},      {LoopType::Restart, 0, 2.0f, 10.0f, false},
  };
  for (const auto& c : cases) {
    const std::string what = "type " + std::to_string(static_cast<int>(c.type)) + ", loops " + std::to_string(c.loops) +
                             ", at " + std::to_string(c.at);
    engine::Transform& t = Make("Loop");
    int completions = 0;
    auto handle = tweens.MoveLocal(t, {10, 0, 0}, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    Run(c.at);
    // The tolerance is wide because thousands of float steps add up their rounding.
    EXPECT_NEAR(t.LocalPosition().x, c.expected, 1e-2f) << what;
    EXPECT_EQ(handle.IsActive(), c.active) << what;
    EXPECT_EQ(completions, c.active ? 0 : 1) << what;
    // Ends the tweens still running, whose callbacks refer to this round's completions counter.
    tweens.StopAll();
  }
}

TEST_F(TweenServiceTest, ScaleWithBackOutOvershootsThenLandsOnTheTarget) {
  engine::Transform& tips = Make("Tips");
  tips.SetLocalScale(glm::vec3(0));
  tweens.ScaleLocal(tips, glm::vec3(1), 0.1f).SetEase(Ease::OutBack);
  float largest = 0.0f;
  // Six steps cover the 0.1 s, so the overshoot has to show on one of the frames in between.
  for (int i = 0; i < 6; ++i) {
    tweens.Tick(0.1f / 6);
    largest = std::max(largest, tips.LocalScale().x);
  }
  EXPECT_GT(largest, 1.05f);
  EXPECT_NEAR(tips.LocalScale().x, 1.0f, kEps);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenServiceTest, RotateTurnsTheShortWayToTheAngles) {
  engine::Transform& arrow = Make("Arrow");
  arrow.SetLocalEulerAngles({0, 0, 350});
  tweens.RotateLocal(arrow, {0, 0, 10}, 1.0f);
  tweens.Tick(0.5f);
  // Halfway along the 20-degree short way is 0 degrees, not 180.
  const glm::vec3 up = arrow.LocalRotation() * glm::vec3(0, 1, 0);
  EXPECT_NEAR(up.y, 1.0f, kEps);
  tweens.Tick(0.5f);
  const glm::quat expected = engine::EulerDegrees({0, 0, 10});
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // ignored.
  EXPECT_NEAR(std::abs(glm::dot(arrow.LocalRotation(), expected)), 1.0f, kEps);
}

TEST_F(TweenServiceTest, StopByIdOrTargetEndsWithoutTheCallback) {
  engine::Transform& a = Make("A");
  engine::Transform& b = Make("B");
  int completions = 0;
  // All four tweens share this counter, so one callback from any of them would show.
  auto count = [&] { ++completions; };
  tweens.MoveLocal(a, {1, 0, 0}, 1.0f).SetId("TweenAnimation7").OnComplete(count);
  tweens.ScaleLocal(a, {2, 2, 2}, 1.0f).OnComplete(count);
  tweens.MoveLocal(b, {1, 0, 0}, 1.0f).SetId("TweenAnimation8").OnComplete(count);
  tweens.MoveLocal(b, {0, 1, 0}, 1.0f).SetId("TweenAnimation8").OnComplete(count);

  EXPECT_EQ(tweens.Stop("TweenAnimation8"), 2);
  EXPECT_EQ(tweens.Stop("TweenAnimation8"), 0);
  EXPECT_EQ(tweens.Stop(""), 0) << "an empty id names no tween";
  EXPECT_EQ(tweens.ActiveCount(), 2);
  tweens.Tick(0.5f);
  EXPECT_EQ(b.LocalPosition(), glm::vec3(0)) << "stopped before it moved";
  // Stopping by target takes both tweens of a, the one with an id and the one without.
  EXPECT_EQ(tweens.StopTarget(a), 2);
  const glm::vec3 where = a.LocalPosition();
  tweens.Tick(1.0f);
  EXPECT_EQ(a.LocalPosition(), where);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenServiceTest, AHandleOfAnEndedTweenDoesNotReachTheTweenInItsSlot) {
  engine::Transform& a = Make("A");
  auto first = tweens.MoveLocal(a, {1, 0, 0}, 0.1f);
  // Runs past the 0.1 s length, so the first tween ends and its record becomes free.
  tweens.Tick(0.2f);
  auto second = tweens.MoveLocal(a, {5, 0, 0}, 1.0f);  // reuses the freed record
  // Each call on the stale handle must do nothing and still return something to chain on. If it
  // reached the record, the second tween would be renamed, looped for ever and stopped.
  first.SetId("stale").SetLoops(-1).Stop();
  EXPECT_TRUE(second.IsActive());
  EXPECT_EQ(tweens.ActiveCount("stale"), 0);
  auto third = tweens.ScaleLocal(a, {3, 3, 3}, 1.0f);  // a record of its own
  EXPECT_EQ(tweens.ActiveCount(), 2);
  tweens.Tick(1.0f);
  EXPECT_EQ(a.LocalPosition().x, 5.0f);
  EXPECT_EQ(a.LocalScale().x, 3.0f);
  EXPECT_FALSE(third.IsActive());
}

TEST_F(TweenServiceTest, AHandleStopsItsTweenWhereItIs) {
  engine::Transform& a = Make("A");
  int completions = 0;
  auto handle = tweens.MoveLocal(a, {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  tweens.Tick(0.5f);
  handle.Stop();
  tweens.Tick(1.0f);
  EXPECT_NEAR(a.LocalPosition().x, 5.0f, kEps);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(handle.IsActive());
}

/// Records the tweened x as the late every-frame hooks see it.
class LateReader : public engine::Component {
 public:
  std::vector<float> seen;
  void LateUpdate() override { seen.push_back(transform().LocalPosition().x); }
};

TEST_F(TweenServiceTest, TheFrameTicksTweensByTheGameClockBeforeTheLateHooks) {
  engine::Transform& t = Make("Hand");
  auto* reader = t.gameObject().AddComponent<LateReader>();
  tweens.MoveLocal(t, {60, 0, 0}, 1.0f);
  // 60 units in 1 s is one unit per frame, so the hook should see 1, 2, 3. Tweens ticked after the
  // late hooks would show 0 first.
  world.Step(3);
  EXPECT_EQ(reader->seen.size(), 3u);
  for (size_t i = 0; i < reader->seen.size(); ++i) {
    EXPECT_NEAR(reader->seen[i], static_cast<float>(i + 1), 1e-3f) << "frame " << i;
  }
  world.StepSeconds(1.0);
  EXPECT_EQ(t.LocalPosition().x, 60.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenServiceTest, ATweenWhoseObjectWasDestroyedEndsQuietly) {
  engine::Transform& t = Make("Title");
  int completions = 0;
  tweens.MoveLocal(t, {-167, 552, 0}, 0.2f).OnComplete([&] { ++completions; });
  tweens.Tick(0.1f);
  // The tween is halfway and the coming frame adds only 1/60 s, so it is still unfinished when its
  // target goes. The reference t must not be used after that Step.
  world.engine().Destroy(t.gameObject());
  world.Step();  // destruction happens at the end of the frame
  tweens.Tick(0.1f);
  tweens.Tick(0.1f);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenServiceTest, ATweenStartedByACallbackWaitsForTheNextTick) {
  engine::Transform& t = Make("Chain");
  // Adds a tween while Tick is still working through the running ones, so the service has to cope
  // with its list growing under it.
  tweens.MoveLocal(t, {1, 0, 0}, 0.5f).OnComplete([&] { tweens.MoveLocal(t, {1, 2, 0}, 0.5f); });
  tweens.Tick(0.5f);
  EXPECT_EQ(t.LocalPosition(), glm::vec3(1, 0, 0));
  EXPECT_EQ(tweens.ActiveCount(), 1);
  // Half of the second move: y goes from 0 to 2 and stands at 1.
  tweens.Tick(0.25f);
  EXPECT_NEAR(t.LocalPosition().y, 1.0f, kEps);
}

TEST_F(TweenServiceTest, BadTimesAreHarmless) {
  engine::Transform& t = Make("Zero");
  int completions = 0;
  // Endless passes of zero length would never use up a tick's time, so the loop count has to give
  // way here.
  tweens.MoveLocal(t, {3, 0, 0}, 0.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
  tweens.Tick(kStep);
  EXPECT_EQ(t.LocalPosition().x, 3.0f) << "a loop of no length plays once";
  EXPECT_EQ(completions, 1);
  tweens.MoveLocal(t, {0, 0, 0}, 1.0f);
  // A running tween heads for 0, so any progress made by the NaN or negative tick would move x off
  // 3.
  tweens.Tick(std::nanf(""));
  tweens.Tick(-1.0f);
  EXPECT_EQ(t.LocalPosition().x, 3.0f);
}

TEST_F(TweenServiceTest, AServiceThatGoesLeavesTheFrame) {
  engine::Transform& t = Make("Orphan");
  // A second service beside the fixture's own, owned here so that the test can destroy it in
  // mid-tween.
  auto extra = std::make_unique<TweenService>(world.engine());
  extra->MoveLocal(t, {6, 0, 0}, 1.0f);
  world.Step(30);
  const float reached = t.LocalPosition().x;
  // 30 frames are half of the move, and one frame is worth 0.1, so the tolerance allows for being
  // one frame off.
  EXPECT_NEAR(reached, 3.0f, 0.11f) << "the frame ticks every service in the tweens stage";
  extra.reset();
  // Would carry the object on to 6 if the destroyed service were still ticked.
  world.Step(30);
  EXPECT_EQ(t.LocalPosition().x, reached);
}

}  // namespace
