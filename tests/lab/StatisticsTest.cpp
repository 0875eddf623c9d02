/*
 * Checks the lab's summary figures against values worked out by hand: the mean with its interval,
 * and the quartiles. Empty and single-value samples are included, because they have no spread to
 * estimate from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dinoherd-lab/Statistics.h"

namespace {

TEST(Statistics, TheMeansIntervalUsesStudentsTForSmallSamples) {
  // Mean 3, standard deviation sqrt(2.5); t(4) = 2.776: half width 2.776 * 1.5811 / sqrt(5) = 1.963.
  const dinolab::MeanInterval five = dinolab::MeanWithInterval({1, 2, 3, 4, 5});
  EXPECT_EQ(five.count, 5);
  EXPECT_DOUBLE_EQ(five.mean, 3.0);
  EXPECT_NEAR(five.low, 3.0 - 1.963, 1e-3);
  EXPECT_NEAR(five.high, 3.0 + 1.963, 1e-3);
  // Forty values of 0 and 1 alternating: sd 0.5064, the normal's 1.96: half width 0.157.
  std::vector<double> forty;
  // Twenty zeros and twenty ones: mean 0.5, sd sqrt(10 / 39).
  for (int i = 0; i < 40; ++i) forty.push_back(i % 2);
  const dinolab::MeanInterval large = dinolab::MeanWithInterval(forty);
  EXPECT_NEAR(large.high - large.mean, 0.157, 1e-3);
  // One value has no spread, so both ends fall on the mean.
  const dinolab::MeanInterval one = dinolab::MeanWithInterval({4});
  EXPECT_EQ(one.low, 4.0);
  EXPECT_EQ(one.high, 4.0);
  EXPECT_EQ(dinolab::MeanWithInterval({}).count, 0);
}

TEST(Statistics, QuartilesLieBetweenTheOrderedValues) {
  const dinolab::Quartiles q = dinolab::QuartilesOf({7, 1, 3, 9, 5});
  EXPECT_EQ(q.least, 1);
  EXPECT_EQ(q.lower, 3);
  EXPECT_EQ(q.median, 5);
  EXPECT_EQ(q.upper, 7);
  EXPECT_EQ(q.greatest, 9);
  const dinolab::Quartiles even = dinolab::QuartilesOf({4, 1, 2, 3});
  // Four ordered values have three gaps; a quarter of the way is 0.75 of a gap past 1, and three
  // quarters is 2.25 gaps, giving 3.25.
  EXPECT_DOUBLE_EQ(even.lower, 1.75);
  EXPECT_DOUBLE_EQ(even.median, 2.5);
  EXPECT_DOUBLE_EQ(even.upper, 3.25);
  EXPECT_EQ(dinolab::QuartilesOf({}).greatest, 0);
}

}  // namespace
