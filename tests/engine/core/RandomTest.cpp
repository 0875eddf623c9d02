/*
 * Checks the bounds of both Range overloads and that a seed fixes the whole sequence. The
 * generators all have fixed seeds, so a run that passes once passes again. The rare edge draws are
 * found by searching one generator with Value() and then bringing a second one of the same seed to
 * the same point.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace {

TEST(Random, WholeNumberRangeExcludesItsUpperBound) {
  struct Case {
    int min;
    int maxExclusive;
  };
  // The last two cases sit at the ends of int. 2000 draws of at most three values must hit them
  // all: 0..3 has to give exactly 0, 1 and 2.
  for (const Case c : {Case{0, 3}, Case{-3, -1}, Case{7, 8}, Case{INT_MIN, INT_MIN + 2}, Case{INT_MAX - 2, INT_MAX}}) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.maxExclusive));
    engine::Random random(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = random.Range(c.min, c.maxExclusive);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.maxExclusive);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.maxExclusive) - c.min);
  }
  engine::Random random(5);
  EXPECT_EQ(random.Range(4, 4), 4) << "an empty range gives its minimum";
  EXPECT_EQ(random.Range(9, 2), 9);
}

// Finds how many draws of this seed come before the first whose Value() is exactly target.
int DrawsBefore(uint64_t seed, float target) {
  engine::Random scout(seed);
  for (int n = 0; n < 200'000'000; ++n) {
    if (scout.Value() == target) return n;
  }
  return -1;
}

TEST(Random, RealRangeIncludesBothBoundsAndNeverLeavesThem) {
  // Bounds whose difference rounds, so the top draw would overshoot max without care.
  const float min = -95.8770981f;
  const float max = 87.2767334f;
  engine::Random random(11);
  for (int i = 0; i < 20000; ++i) {
    const float v = random.Range(min, max);
    ASSERT_GE(v, min);
    ASSERT_LE(v, max);
  }

  const uint64_t seed = 54;  // reaches both edge draws within a few million draws
  for (const float edge : {0.0f, 1.0f}) {
    const int before = DrawsBefore(seed, edge);
    ASSERT_GE(before, 0);
    engine::Random random(seed);
    // Leaves the generator just short of the edge draw, so Range takes it next. This relies on
    // Range using the same stream as Value().
    for (int n = 0; n < before; ++n) random.Value();
    EXPECT_EQ(random.Range(min, max), edge == 0.0f ? min : max);
  }
}

TEST(Random, SameSeedSameSequenceOtherSeedOtherSequence) {
  auto draw = [](engine::Random& random) {
    std::vector<float> values;
    // Mixing both overloads also checks that they advance the shared state alike.
    for (int i = 0; i < 50; ++i) values.push_back(i % 2 ? random.Range(0.0f, 10.0f) : float(random.Range(0, 1000)));
    return values;
  };
  engine::Random a(42);
  engine::Random b(42);
  engine::Random c(43);
  const auto first = draw(a);
  EXPECT_EQ(first, draw(b));
  EXPECT_NE(first, draw(c));
}

}  // namespace
