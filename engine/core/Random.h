#pragma once
#include <cstdint>
#include <random>

namespace engine {

/// The seeded random source every game draw goes through, so a seed replays a match.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}

  /// A whole number in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  /// A real number in [min, max], both ends included.
  float Range(float min, float max);
  /// A real number in [0, 1].
  float Value();

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
