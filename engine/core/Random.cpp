#include "engine/core/Random.h"

#include <algorithm>

namespace engine {

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps every value equally likely; the library distributions differ between versions.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t draw = engine_();
  while (draw >= limit) draw = engine_();
  return static_cast<int>(min + static_cast<int64_t>(draw % span));
}

float Random::Value() {
  constexpr uint64_t kSteps = (1u << 24) - 1;
  return static_cast<float>(static_cast<double>(engine_() >> 40) / static_cast<double>(kSteps));
}

float Random::Range(float min, float max) {
  // Rounding of min + span * 1 can overshoot max; the range is closed on both ends.
  const float value = min + (max - min) * Value();
  return max < min ? std::clamp(value, max, min) : std::clamp(value, min, max);
}

}  // namespace engine
