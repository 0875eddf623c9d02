#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dinoherd/MatchTuning.h"
#include "engine/log/Log.h"

namespace dinoherd {

struct Options {
  bool headless = false;
  std::optional<int> frames;
  std::optional<int> matches;
  int herds = 3;
  uint64_t seed = 1;
  std::optional<std::string> dataDir;
  engine::LogLevel logLevel = engine::LogLevel::Warning;
  /// How the desktop host answers rewarded videos headless or with autoplay: "success", "fail" or
  /// "none" (no answer ever). In the window without autoplay the player answers in the video overlay.
  std::string ads = "success";
  /// The autopilot plays in the window too.
  bool autoplay = false;
  bool fullscreen = false;
  /// Draws the frame rate in the screen's corner.
  bool showFps = false;
  int width = 540;
  int height = 960;
  /// Frames per second the window keeps to (30, 60 or 120; 0 runs uncapped). Headless and screenshot
  /// runs keep their fixed 1/60 s clock and run as fast as they can.
  int fps = 60;
  /// Where to write the last frame as PNG; needs frames.
  std::optional<std::string> screenshot;
  /// Where to write every visible widget as JSON lines after the last frame; needs frames.
  std::optional<std::string> dumpUi;
  /// A screen opened over the main screen once it shows, as its button would ("SkinSelectPanel", ...).
  std::optional<std::string> panel;
  /// The update server's base address (ends with "/"); set: the boot runs the hot update.
  std::optional<std::string> updateServer;
  /// The release public key (Base64), in place of the settings asset's.
  std::optional<std::string> updateKey;
  /// Tuning values set over the scripts' for every match of the run.
  MatchTuning tuning;
  /// Where to write the run as a replay.
  std::optional<std::string> record;
  /// The replay to play back instead of playing.
  std::optional<std::string> replay;
};

/// Outcome of reading the command line: options to run with, or an exit code to leave with.
struct ParseResult {
  std::optional<Options> options;
  int exitCode = 0;
};

/// Parses argv; help prints and exits 0, a bad flag or value prints one line and exits 2.
ParseResult ParseCommandLine(int argc, const char* const* argv);

}  // namespace dinoherd
