/*
 * Checks three small widgets on bare objects in a test world: a progress bar that resizes its fill
 * image, a tween component and a frame rate label. The bar answers at once, while the tweens and
 * the label need frames to pass. Tweens are counted through the engine's one TweenService, so a
 * tween left running by mistake shows up there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/TestWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "ui/ProgressBarNoMask.h"
#include "ui/ShowFPS.h"
#include "ui/TweenAnimation.h"

namespace {

class WidgetsTest : public testing::Test {
 protected:
  engine::GameObject& Make(const char* name) { return world.engine().CreateObject(name); }
  engine::TweenService& tweens() { return world.engine().Get<engine::TweenService>(); }
  test::TestWorld world;
};

// The width is minX + value * (maxX - minX), so 0.5 gives 20 + 0.5 * 200 = 120 and 0.0001 gives
// 20.02. At zero the fill is hidden and its width is left alone.
TEST_F(WidgetsTest, ProgressBarHidesOnlyAtZeroAndClampsAboveOne) {
  engine::GameObject& bar = Make("Bar");
  engine::GameObject& fill = Make("Fill");
  fill.transform().SetParent(&bar.transform(), false);
  auto* fillRect = fill.AddComponent<engine::RectTransform>();
  fillRect->sizeDelta = {50.0f, 30.0f};
  auto* progress = bar.AddComponent<ProgressBarNoMask>();
  progress->changeSprite = fill.AddComponent<engine::Image>();
  progress->minX = 20.0f;
  progress->maxX = 220.0f;
  struct Case {
    float value;
    float stored;
    bool shown;
    float width;
  };
  // The order matters, because a hidden bar keeps the width of the case before it: 120 after 0.5,
  // and 220 after 1.5 was clamped to 1.
  for (const Case c :
       {Case{0.5f, 0.5f, true, 120.0f}, Case{0.0f, 0.0f, false, 120.0f}, Case{0.0001f, 0.0001f, true, 20.02f},
        Case{1.5f, 1.0f, true, 220.0f}, Case{-2.0f, 0.0f, false, 220.0f}}) {
    SCOPED_TRACE(c.value);
    progress->SetProgress(c.value);
    EXPECT_FLOAT_EQ(progress->Value(), c.stored);
    EXPECT_EQ(fill.ActiveSelf(), c.shown);
    EXPECT_NEAR(fillRect->Size().x, c.width, 1e-3f);
    EXPECT_FLOAT_EQ(fillRect->Size().y, 30.0f) << "the height is kept";
  }
}

// With no changeSprite the call returns without storing the value, so Value stays 0 rather than
// 0.7.
TEST_F(WidgetsTest, ProgressBarWithoutAFillImageDoesNothing) {
  auto* progress = Make("Bar").AddComponent<ProgressBarNoMask>();
  progress->SetProgress(0.7f);
  EXPECT_FLOAT_EQ(progress->Value(), 0.0f);
}

TEST_F(WidgetsTest, PlayingTwiceLeavesOneTweenStartingFromBegin) {
  engine::GameObject& object = Make("Mover");
  auto* tween = object.AddComponent<TweenAnimation>();
  tween->begin = {1.0f, 2.0f, 3.0f};
  tween->end = {5.0f, 2.0f, 3.0f};
  tween->Play();
  // Moves the object away from begin, so that the second Play has something to reset.
  world.Step(10);
  tween->Play();
  EXPECT_EQ(tweens().ActiveCount(), 1);
  EXPECT_EQ(object.transform().LocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f)) << "begin applied at once";
  // The duration is left at its default, which 1.1 seconds must outlast.
  world.StepSeconds(1.1);
  EXPECT_NEAR(object.transform().LocalPosition().x, 5.0f, 1e-4f);
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

/// Degrees between two rotations.
float DegreesApart(const glm::quat& a, const glm::quat& b) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, hence
  // the 2: a dot of 0.7071 means 90 degrees. q and -q are the same rotation, so the sign is
  // dropped. The cap at 1 keeps a rounding error from turning acos into NaN.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// For a rotation, end is the turn to add and not the target: 45 + 40 gives the final 85 about y.
// The look at half time rules out a jump straight to the end.
TEST_F(WidgetsTest, ARotationStartsAtBeginAndTurnsByEndInTheEnginesEulerOrder) {
  engine::GameObject& object = Make("Turner");
  auto* tween = object.AddComponent<TweenAnimation>();
  tween->tweenType = TweenType::Rotate;
  tween->begin = {30.0f, 45.0f, 60.0f};  // all three axes: a different axis order lands elsewhere
  tween->end = {0.0f, 40.0f, 0.0f};
  tween->Play();
  EXPECT_LT(DegreesApart(object.transform().LocalRotation(), engine::EulerDegrees(tween->begin)), 0.1f);
  world.StepSeconds(0.5);
  const glm::quat halfway = object.transform().LocalRotation();
  EXPECT_GT(DegreesApart(halfway, engine::EulerDegrees(tween->begin)), 1.0f) << "it turns";
  world.StepSeconds(0.6);
  EXPECT_LT(DegreesApart(object.transform().LocalRotation(), engine::EulerDegrees({30.0f, 85.0f, 60.0f})), 0.1f);
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(WidgetsTest, DeactivationStopsTheTweenAndAutoPlayRestartsItFromBegin) {
  engine::GameObject& object = Make("Pulse");
  auto* tween = object.AddComponent<TweenAnimation>();
  tween->autoPlay = true;
  tween->tweenType = TweenType::Scale;
  tween->begin = glm::vec3(1.0f);
  tween->end = glm::vec3(2.0f);
  // Keeps the tween looping, so it can't finish by itself before the object is switched off.
  tween->loopTimes = -1;
  // autoPlay was set after the component was added, so the object is switched off and on to have
  // it take effect.
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_EQ(tweens().ActiveCount(), 1);
  world.Step(20);
  object.SetActive(false);
  EXPECT_EQ(tweens().ActiveCount(), 0);
  const glm::vec3 stoppedAt = object.transform().LocalScale();
  EXPECT_GT(stoppedAt.x, 1.0f);
  object.SetActive(true);
  // Back at begin and not at stoppedAt: the tween starts afresh and doesn't resume.
  EXPECT_EQ(object.transform().LocalScale(), glm::vec3(1.0f));
  EXPECT_EQ(tweens().ActiveCount(), 1);
}

TEST_F(WidgetsTest, FrameRateLabelReadsZeroUntilTheFirstMeasurement) {
  auto* fps = Make("Fps").AddComponent<ShowFPS>();
  world.Step();
  auto labels = world.engine().Get<engine::UISystem>().Gui().Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "0.00");
  EXPECT_EQ(fps->i_Frames, 1);
}

// At 540x960 a canvas unit is 0.75 pixels: the label must lie in the bottom 30 pixels, end by x =
// 150 and have a font size from 13 to 18. The single label after each step also shows that labels
// don't pile up over frames.
TEST_F(WidgetsTest, FrameRateLabelIsSmallAndStaysInTheBottomLeftMarginAtAnyScreenSize) {
  Make("Fps").AddComponent<ShowFPS>();
  engine::Screen& screen = world.engine().screen();
  for (const glm::ivec2 size : {glm::ivec2(540, 960), glm::ivec2(1080, 1920), glm::ivec2(360, 640)}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    screen.width = size.x;
    screen.height = size.y;
    world.Step();
    const auto labels = world.engine().Get<engine::UISystem>().Gui().Labels();
    ASSERT_EQ(labels.size(), 1u);
    // Pixels from the top-left, y down; the canvas's safe margin is 40 of its 1280 units.
    const float unit = static_cast<float>(size.y) / 1280.0f;
    const engine::Rect& r = labels[0].rect;
    EXPECT_GE(r.min.y, static_cast<float>(size.y) - 40.0f * unit);
    EXPECT_LE(r.max.y, static_cast<float>(size.y));
    EXPECT_GE(r.min.x, 0.0f);
    EXPECT_LE(r.max.x, 200.0f * unit);
    EXPECT_LE(labels[0].style.fontSize, static_cast<int>(24.0f * unit));
    EXPECT_GE(labels[0].style.fontSize, static_cast<int>(18.0f * unit));
  }
}

}  // namespace
