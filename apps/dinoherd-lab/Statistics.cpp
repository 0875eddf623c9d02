/*
 * Sums up samples for the report: a mean with its confidence interval, and the five numbers of a
 * box plot. Both functions keep no state and answer an empty sample with zeros, before any
 * division or indexing by its size.
 */
#include "dinoherd-lab/Statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace dinolab {
namespace {
// Two-sided 95% quantiles of Student's t for 1 to 30 degrees of freedom; beyond, the normal's.
constexpr std::array<double, 30> kT95 = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                         2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                         2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};

// Needs at least one degree of freedom, which the caller ensures by returning early for fewer than
// two values.
double T95(int degrees) { return degrees <= 30 ? kT95[static_cast<size_t>(degrees - 1)] : 1.96; }

// Needs a sorted, non-empty list. With four values, 0.25 gives position 0.75: three quarters of
// the way from the first to the second.
double At(const std::vector<double>& sorted, double fraction) {
  const double position = fraction * static_cast<double>(sorted.size() - 1);
  const size_t below = static_cast<size_t>(std::floor(position));
  // Keeps the upper neighbour inside the list when the position is the last element.
  const size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (position - static_cast<double>(below));
}
}  // namespace

MeanInterval MeanWithInterval(const std::vector<double>& values) {
  MeanInterval result;
  result.count = static_cast<int>(values.size());
  if (values.empty()) return result;
  result.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
  result.low = result.high = result.mean;
  if (values.size() < 2) return result;
  double squares = 0.0;
  for (double v : values) squares += (v - result.mean) * (v - result.mean);
  const double deviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
  // For 1, 2, 3 the deviation is 1 and t is 4.303, so half is 4.303 / 1.732 = 2.48 around the mean
  // of 2.
  const double half = T95(result.count - 1) * deviation / std::sqrt(static_cast<double>(values.size()));
  result.low = result.mean - half;
  result.high = result.mean + half;
  return result;
}

// Taken by value, so sorting leaves the caller's order alone.
Quartiles QuartilesOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values.front(), At(values, 0.25), At(values, 0.5), At(values, 0.75), values.back()};
}

}  // namespace dinolab
