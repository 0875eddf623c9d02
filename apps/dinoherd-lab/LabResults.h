#pragma once
// The matches a plan played, one row each, and results.csv made of them.
#include <cstdint>
#include <string>
#include <vector>

#include "dinoherd-lab/LabPlan.h"
#include "dinoherd-lab/MatchOutput.h"

namespace dinolab {

struct LabRow {
  /// Index into the plan's configurations.
  size_t configuration = 0;
  uint64_t seed = 0;
  MatchOutcome outcome;
};

/// The most herds a match has: the columns of herd sizes.
constexpr int kMostHerds = 10;

/// One header line, then a row per match in plan order: configuration, herds, each of the plan's
/// tuning names, seed, ending, seconds, rank, player_size, eliminations, herd0_size (the player's)
/// to herd9_size (empty past the match's herds).
std::string ResultsCsv(const LabPlan& plan, std::vector<LabRow> rows);

}  // namespace dinolab
