#pragma once
// The balance lab's plan: herd counts and tuning values to try, and how many seeded matches each
// combination gets. Read from a small JSON file:
//   {"seeds": 12, "firstSeed": 1, "herds": [3, 6, 10], "tuning": {"moveSpeed": [8, 10, 12]}, "frames": 5400}
// ("firstSeed", "tuning" and "frames" may be left out.)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dinoherd/MatchTuning.h"

namespace dinolab {

/// One combination of the plan's herd counts and tuning values.
struct LabConfiguration {
  /// "herds=3 moveSpeed=8": the name in the results and the report.
  std::string label;
  int herds = 3;
  /// The plan's tuning values in the plan's name order, as the command line and the CSV write them.
  std::vector<std::pair<std::string, double>> values;
  dinoherd::MatchTuning tuning;
};

struct LabPlan {
  std::vector<LabConfiguration> configurations;
  /// The tuning names the plan sets, in its order.
  std::vector<std::string> tuningNames;
  uint64_t firstSeed = 1;
  int seeds = 1;
  /// Each match stops after this many frames (a quick trial); none: matches run to their end.
  std::optional<int> frames;

  int MatchCount() const { return static_cast<int>(configurations.size()) * seeds; }
};

/// Plans larger than this are refused: they would run for days.
constexpr int kMostLabMatches = 100000;

/// The plan in text; nothing with the reason in problem when it is not one.
std::optional<LabPlan> ParsePlan(std::string_view text, std::string& problem);

}  // namespace dinolab
