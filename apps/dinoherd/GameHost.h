#pragma once
#include <memory>
#include <string>

#include "dinoherd/CommandLine.h"
#include "dinoherd/GameWindow.h"
#include "engine/core/Engine.h"

namespace BundleHotFix {
class UpdateAssetBundle;
}

namespace dinoherd {

/// Owns the engine for one run of the game and drives its frames.
class GameHost {
 public:
  /// Without an opener every run is headless.
  explicit GameHost(const Options& options, WindowOpener openWindow = {});
  ~GameHost();

  /// Boots into the main scene and runs; returns the process exit code.
  int Run();
  engine::Engine& engine() { return *engine_; }

 private:
  /// Opens the window unless headless; on failure keeps the one line that says why.
  void OpenWindow();
  /// Installs drawing and events once the engine exists, and sound; false when the renderer cannot draw.
  bool StartWindow();
  bool Boot();
  /// --update-server and --update-key reach the boot scene's start-up and update driver.
  void PointBootAtTheUpdateServer();
  /// Headless: one line on standard error of how far the update has come.
  static void ReportUpdateProgress(const BundleHotFix::UpdateAssetBundle& update);
  int PlayHeadless();
  int PlayInWindow();
  /// One frame: in the window events, the real clock, drawing and showing it; false once the player quit.
  bool StepFrame();
  /// After the last frame asked for: the screenshot and the UI dump that were asked for.
  void RecordLastFrame();
  void OpenAskedPanel();

  Options options_;
  WindowOpener openWindow_;
  // The window and its GL context outlive the engine, whose renderer frees GL objects.
  std::unique_ptr<GameWindow> window_;
  WindowProblem windowProblem_ = WindowProblem::None;
  std::string windowReason_;
  /// Empty when the data folder can be created and written; else the one line that says why not.
  std::string dataFolderProblem_;
  std::unique_ptr<engine::Engine> engine_;
  double lastFrameTime_ = -1.0;
  int windowFrames_ = 0;
  bool screenshotFailed_ = false;
  bool dumpFailed_ = false;
  bool quit_ = false;
};

}  // namespace dinoherd
