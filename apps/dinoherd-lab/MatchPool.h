#pragma once
// Runs headless matches as separate dinoherd processes, as many at once as asked, each in its own
// data folder, and reads each one's match line as it ends.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dinoherd-lab/MatchOutput.h"

namespace dinolab {

struct MatchRun {
  std::optional<MatchOutcome> outcome;
  /// Why there is no outcome: the run failed or printed no readable match line.
  std::string problem;
};

class MatchPool {
 public:
  /// game: the dinoherd binary; work: a folder for the runs' data folders and output.
  MatchPool(std::filesystem::path game, std::filesystem::path work, int jobs);

  /// Runs dinoherd with each list of arguments, at most jobs at once, and tells done of each as it
  /// ends (in the order they end). false when SIGINT or SIGTERM stopped it (the runs then are ended).
  bool Run(const std::vector<std::vector<std::string>>& runs, const std::function<void(size_t, MatchRun)>& done);

 private:
  struct Running;
  /// 0, or the error that kept the run from starting.
  int Start(size_t index, const std::vector<std::string>& args, std::vector<Running>& running);
  MatchRun Finish(const Running& run, int status);

  std::filesystem::path game_;
  std::filesystem::path work_;
  int jobs_;
};

}  // namespace dinolab
