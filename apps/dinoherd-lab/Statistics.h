#pragma once
// The few statistics the lab's report shows.
#include <vector>

namespace dinolab {

/// A sample's mean with the 95% confidence interval of it (Student's t); low == high == mean for
/// fewer than two values.
struct MeanInterval {
  int count = 0;
  double mean = 0.0;
  double low = 0.0;
  double high = 0.0;
};
MeanInterval MeanWithInterval(const std::vector<double>& values);

/// Least, quartiles (linear between the ordered values) and greatest; all 0 for no values.
struct Quartiles {
  double least = 0.0, lower = 0.0, median = 0.0, upper = 0.0, greatest = 0.0;
};
Quartiles QuartilesOf(std::vector<double> values);

}  // namespace dinolab
