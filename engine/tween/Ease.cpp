/*
 * Maps linear progress to eased progress. EaseValue splits the curve number into a family and a
 * variant, and derives the out and in-out variants from the family's single "in" curve, so a new
 * family needs only a new case in In.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

float BounceOut(float t) {
  constexpr float k = 7.5625f;
  constexpr float d = 2.75f;
  // Four parabolas meet at height 1. For example, at t = 2/d the second gives k * (0.5/d)^2 + 0.75
  // = 0.25 + 0.75, as k is d squared.
  const auto arc = [](float u, float centre, float top) { return k * (u - centre) * (u - centre) + top; };
  if (t < 1.0f / d) return k * t * t;
  if (t < 2.0f / d) return arc(t, 1.5f / d, 0.75f);
  if (t < 2.5f / d) return arc(t, 2.25f / d, 0.9375f);
  return arc(t, 2.625f / d, 0.984375f);
}

// The "in" curve of a family: slow start, full speed at the end.
float In(int family, float t) {
  switch (family) {
    case 0:
      return 1.0f - std::cos(t * std::numbers::pi_v<float> * 0.5f);
    case 1:
      return t * t;
    case 2:
      return t * t * t;
    case 3:
      return t * t * t * t;
    case 4:
      return t * t * t * t * t;
    case 5:
      // The power alone would give 2^-10, about 0.001, at 0, so the start is pinned to exactly 0.
      return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
    case 6:
      return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case 7: {
      if (t <= 0.0f || t >= 1.0f) return t;
      // A quarter period of shift makes the sine -1 at t = 1, so the swing arrives at 1 without a
      // jump.
      const float shift = kElasticPeriod / 4.0f;
      return -std::exp2(10.0f * (t - 1.0f)) *
             std::sin((t - 1.0f - shift) * 2.0f * std::numbers::pi_v<float> / kElasticPeriod);
    }
    case 8:
      return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
    default:
      return 1.0f - BounceOut(1.0f - t);
  }
}

}  // namespace

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A number from a file beyond the last curve eases linearly.
  if (ease <= Ease::Linear || ease > Ease::InOutBounce) return t;
  // InOutCubic is 9, so index is 8: family 8 / 3 = 2, the cubic, and variant 8 % 3 = 2, in-out.
  const int index = static_cast<int>(ease) - 1;
  const int family = index / 3;
  switch (index % 3) {
    case 0:
      return In(family, t);
    case 1:
      return 1.0f - In(family, 1.0f - t);
    default:
      // Each half plays the "in" curve at double speed and half height, the second one mirrored:
      // quadratic at 0.75 gives 1 - 0.25 * 0.5 = 0.875.
      return t < 0.5f ? In(family, 2.0f * t) * 0.5f : 1.0f - In(family, 2.0f - 2.0f * t) * 0.5f;
  }
}

}  // namespace engine
