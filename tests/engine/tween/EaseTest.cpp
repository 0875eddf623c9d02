/*
 * Checks the easing functions as plain maths from progress to eased value: the ends every curve
 * shares, sample points that tell the curves apart, the overshoot of two of them, and the fallback
 * for an unknown number.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::EaseValue;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so InOutBounce has to stay its last value for new curves to be
  // covered.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    const Ease ease = static_cast<Ease>(e);
    EXPECT_NEAR(EaseValue(ease, 0.0f), 0.0f, 1e-3f) << "curve " << e;
    EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-3f) << "curve " << e;
    // Outside 0..1 the progress is held at the ends.
    EXPECT_EQ(EaseValue(ease, -0.5f), EaseValue(ease, 0.0f)) << "curve " << e;
    EXPECT_EQ(EaseValue(ease, 1.5f), EaseValue(ease, 1.0f)) << "curve " << e;
  }
}

TEST(EaseTest, CurvesHaveTheirShapes) {
  // The in-out curves squeeze the in curve into the first half: InOutQuad at 0.25 is half of
  // InQuad at 0.5, so 0.25 / 2 = 0.125.
  const struct {
    Ease ease;
    float t;
    float expected;
  } points[] = {
      {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutCubic, 0.5f, 0.5f},    {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutSine, 0.5f, 0.70711f},   {Ease::InExpo, 0.5f, 0.03125f},    {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBounce, 0.25f, 0.1171875f},
  };
  for (const auto& p : points) {
    EXPECT_NEAR(EaseValue(p.ease, p.t), p.expected, 1e-4f) << "curve " << static_cast<int>(p.ease) << " at " << p.t;
  }
}

TEST(EaseTest, BackOutOvershootsAndElasticOutRingsAboveOne) {
  float backPeak = 0.0f;
  float elasticPeak = 0.0f;
  // Samples at steps of 0.01 can miss the true peak slightly, hence the tolerance below.
  for (int i = 0; i <= 100; ++i) {
    backPeak = std::max(backPeak, EaseValue(Ease::OutBack, i / 100.0f));
    elasticPeak = std::max(elasticPeak, EaseValue(Ease::OutElastic, i / 100.0f));
  }
  EXPECT_NEAR(backPeak, 1.1f, 0.01f);
  EXPECT_GT(elasticPeak, 1.2f);
}

TEST(EaseTest, ANumberBeyondTheLastCurveEasesLinearly) { EXPECT_EQ(EaseValue(static_cast<Ease>(99), 0.3f), 0.3f); }

}  // namespace
