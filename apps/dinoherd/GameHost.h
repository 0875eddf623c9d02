#pragma once
#include <memory>
#include <string>

#include "dinoherd/CommandLine.h"
#include "engine/core/Engine.h"

namespace dinoherd {

/// Owns the engine for one run of the game and drives its frames.
class GameHost {
 public:
  explicit GameHost(const Options& options);
  ~GameHost();

  /// Boots into the main scene and runs; returns the process exit code.
  int Run();
  engine::Engine& engine() { return *engine_; }

 private:
  bool Boot();
  int PlayHeadless();

  Options options_;
  /// Empty when the data folder can be created and written; else the one line that says why not.
  std::string dataFolderProblem_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace dinoherd
