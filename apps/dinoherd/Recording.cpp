/*
 * Collects a run's input calls, pauses, screen changes and frame times in memory as replay events,
 * and writes them out together at the end. Attach has to come before the first BeforeFrame or
 * Finish, since both read the engine it stores. From then on OnInput hears input calls as they
 * happen, while BeforeFrame compares the screen and pause with the last ones seen; both stamp
 * their events with the frame about to run.
 */
#include "dinoherd/Recording.h"

#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"

namespace dinoherd {
namespace {
bool SameScreen(const engine::Screen& a, const engine::Screen& b) {
  return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y;
}

std::optional<std::string> SaveFile(const std::filesystem::path& file) {
  std::string text;
  if (!std::filesystem::is_regular_file(file) || !engine::ReadWholeFile(file, text)) return std::nullopt;
  return text;
}
}  // namespace

Recording::Recording(std::filesystem::path file, ReplayHeader header) : file_(std::move(file)) {
  replay_.header = std::move(header);
}

Recording::~Recording() {
  // The input must not go on calling a listener that is gone, so the engine has to outlive an
  // attached recording.
  if (engine_) engine_->input().SetListener(nullptr);
}

void Recording::ReadSaves(const std::filesystem::path& dataDir, ReplayHeader& header) {
  header.profile = SaveFile(dataDir / PlayerData::kFileName);
  header.settings = SaveFile(dataDir / SettingData::kFileName);
}

void Recording::Attach(engine::Engine& engine) {
  engine_ = &engine;
  engine.input().SetListener(this);
}

int64_t Recording::NextFrame() const { return static_cast<int64_t>(engine_->time().FrameCount()) + 1; }

ReplayEvent& Recording::Add(ReplayEvent::Kind kind) {
  ReplayEvent& event = replay_.events.emplace_back();
  event.frame = NextFrame();
  event.kind = kind;
  return event;
}

void Recording::OnInput(const engine::InputEvent& event) {
  const int64_t frame = NextFrame();
  // The same call twice in a row changes nothing the second time; a window's mouse sends many.
  const auto& events = replay_.events;
  if (!events.empty() && events.back().frame == frame && events.back().kind == ReplayEvent::Kind::Input &&
      events.back().input == event) {
    return;
  }
  Add(ReplayEvent::Kind::Input).input = event;
}

void Recording::BeforeFrame(double frameTime, bool paused) {
  const engine::Screen& screen = engine_->screen();
  // The first screen seen goes into the header as the starting one; only later changes become
  // events.
  if (!screen_) {
    replay_.header.screen = screen;
  } else if (!SameScreen(*screen_, screen)) {
    Add(ReplayEvent::Kind::Screen).screen = screen;
  }
  screen_ = screen;
  if (paused != paused_) Add(ReplayEvent::Kind::Pause).paused = paused;
  paused_ = paused;
  if (replay_.header.realClock) Add(ReplayEvent::Kind::FrameTime).frameTime = frameTime;
}

bool Recording::Finish(bool quit, std::string& problem) {
  // With 120 frames run, lastFrame is 120 and a late release stamped 121 is dropped below; the
  // parser would refuse it.
  replay_.lastFrame = static_cast<int64_t>(engine_->time().FrameCount());
  replay_.quit = quit;
  // Calls after the last frame (a finger lifted as the run stopped) never reached the simulation.
  std::erase_if(replay_.events, [this](const ReplayEvent& event) { return event.frame > replay_.lastFrame; });
  return engine::WriteFileAtomically(file_, WriteReplay(replay_), &problem);
}

}  // namespace dinoherd
