#pragma once
// A recorded run as a text file: one JSON line of settings, then one line per thing the simulation
// took in before a frame (a pointer call, the frame's time on the real clock, the screen's size, a
// pause), then an end line with the last frame and a check sum of every line above it. The README's
// "Replays" section shows the format.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dinoherd/MatchTuning.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace dinoherd {

/// The newest format this build writes and reads.
constexpr int kReplayFormat = 1;
/// Bounds on what a replay may hold, so that a hostile file can neither exhaust memory nor keep the
/// game busy for days: hours of play in the window take a few megabytes.
constexpr size_t kMostReplayBytes = 32u << 20;
constexpr int64_t kMostReplayFrames = 50'000'000;

/// What the run started from.
struct ReplayHeader {
  int format = kReplayFormat;
  std::string gameVersion;
  /// ContentFingerprint() of the run.
  std::string content;
  uint64_t seed = 1;
  int herds = 3;
  /// The window's real clock: every frame's time is in the file; else the fixed 1/60 s clock.
  bool realClock = false;
  /// How rewarded videos were answered: "success", "fail", "none" or "overlay".
  std::string ads = "success";
  engine::Screen screen;
  /// The values in effect when the arena loaded.
  MatchTuning tuning;
  /// The calendar scripts saw at the first frame: seconds since 1970 and the zone's offset from UTC.
  int64_t epochSeconds = 0;
  int32_t utcOffsetSeconds = 0;
  /// The save files' texts as the run found them; none when there was no file.
  std::optional<std::string> profile;
  std::optional<std::string> settings;
};

/// One thing the simulation took in before a frame.
struct ReplayEvent {
  enum class Kind { Input, FrameTime, Screen, Pause };
  int64_t frame = 1;
  Kind kind = Kind::Input;
  engine::InputEvent input;
  double frameTime = 0.0;
  engine::Screen screen;
  bool paused = false;
};

struct Replay {
  ReplayHeader header;
  /// In the order they were taken in; frames never go back.
  std::vector<ReplayEvent> events;
  /// The run's last frame.
  int64_t lastFrame = 0;
  /// The run ended because the player closed the window (or a signal asked it to), after lastFrame.
  bool quit = false;
};

/// The check sum an end line carries: CRC-32 of every byte above it, as eight hex digits.
std::string ReplayChecksum(std::string_view lines);
/// The file's text.
std::string WriteReplay(const Replay& replay);
/// The replay in text; nothing with the reason in problem when it is damaged or of a newer format.
std::optional<Replay> ParseReplay(std::string_view text, std::string& problem);
/// The replay in the file; nothing with the reason in problem when it cannot be read or parsed.
std::optional<Replay> ReadReplay(const std::filesystem::path& file, std::string& problem);

}  // namespace dinoherd
