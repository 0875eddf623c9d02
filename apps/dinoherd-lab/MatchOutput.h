#pragma once
// One headless match as dinoherd prints it ("match 1 (time up, 90.0 s): rank 2/3; player 21 alive;
// rival1 Name 56 alive; ..."), read back into numbers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dinolab {

struct HerdOutcome {
  int size = 0;
  bool eliminated = false;
};

struct MatchOutcome {
  /// "time up", "all rivals eliminated", "player eliminated", "frame limit", ...
  std::string ending;
  double seconds = 0.0;
  /// The player's place: 1 plus the herds larger than the player's.
  int rank = 0;
  /// In slot order, the player's first.
  std::vector<HerdOutcome> herds;

  int Eliminations() const;
};

/// The first match of a run's standard output; nothing with the reason in problem when there is none.
std::optional<MatchOutcome> ReadMatchOutput(std::string_view output, std::string& problem);

}  // namespace dinolab
