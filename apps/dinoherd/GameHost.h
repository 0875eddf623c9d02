#pragma once
#include <memory>
#include <string>

#include "dinoherd/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"

namespace BundleHotFix {
class UpdateAssetBundle;
}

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
  /// Opens the window unless headless; on failure keeps the one line that says why.
  void OpenWindow();
  /// Installs the renderer and the event pump once the engine exists; false when the renderer cannot draw.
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
  // The window and its GL context outlive the engine, whose renderer frees GL objects.
  std::unique_ptr<engine::Window> window_;
  engine::WindowProblem windowProblem_ = engine::WindowProblem::None;
  std::string windowReason_;
  /// Empty when the data folder can be created and written; else the one line that says why not.
  std::string dataFolderProblem_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<engine::UiRenderer> uiRenderer_;
  std::unique_ptr<engine::EventPump> events_;
  double lastFrameTime_ = -1.0;
  int windowFrames_ = 0;
  bool screenshotFailed_ = false;
  bool dumpFailed_ = false;
  bool quit_ = false;
};

}  // namespace dinoherd
