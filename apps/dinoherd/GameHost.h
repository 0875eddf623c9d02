#pragma once
#include <memory>
#include <string>

#include "dinoherd/CommandLine.h"
#include "dinoherd/GameWindow.h"
#include "dinoherd/QuitSignal.h"
#include "dinoherd/Recording.h"
#include "dinoherd/ReplayFeed.h"
#include "engine/core/Engine.h"

namespace BundleHotFix {
class UpdateAssetBundle;
}

namespace dinoherd {

class MatchRunner;

/// Owns the engine for one run of the game and drives its frames.
class GameHost {
 public:
  /// Without an opener every run is headless. With replay, plays the recorded run back instead (options
  /// then carry its seed, herds and saves).
  explicit GameHost(const Options& options, WindowOpener openWindow = {}, std::unique_ptr<ReplayFeed> replay = nullptr);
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
  int PlayReplay();
  /// Plays matches as a person does until the frames run out or the player quits, printing each
  /// match that started, then the profile.
  void PlayMatchesAsShown(MatchRunner& runner, int matches);
  /// The recording's file can be written; else the one line that says why not.
  std::string RecordingProblem() const;
  void StartRecording(const engine::EngineOptions& engineOptions);
  /// What scripts see of the calendar, pinned when the run is recorded or replayed.
  void PinScriptWorld();
  /// After boot: a replay's tables and scripts are the recorded ones, a recording notes them; false
  /// (with the line said) when a replay cannot play here.
  bool CheckContent();
  /// The arena has loaded: the herd count and the tuning values go in.
  void SetUpArena();
  /// In the window a replay shows each frame when it is due, at the pace it was played.
  void KeepReplayPace(double frameTime);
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
  std::unique_ptr<Recording> recording_;
  std::unique_ptr<ReplayFeed> replay_;
  /// Headless only: the window's own events carry its quit.
  std::unique_ptr<QuitSignal> quitSignal_;
  /// A replay in the window keeps the recorded pace: the wall time each frame is due.
  double replayDue_ = -1.0;
  double lastFrameTime_ = -1.0;
  int windowFrames_ = 0;
  bool screenshotFailed_ = false;
  bool dumpFailed_ = false;
  bool quit_ = false;
};

}  // namespace dinoherd
