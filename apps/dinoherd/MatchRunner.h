#pragma once
// Plays prepared matches headless, as the HUD would start and end them, and reports each result.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace dinoherd {

class Autopilot;

struct HerdResult {
  int groupId = 0;
  std::string nickName;
  int size = 0;
  bool eliminated = false;
};

struct MatchResult {
  double gameSeconds = 0.0;
  std::string ending;  // "time up", "all rivals eliminated", "player eliminated", "frame limit", "quit"
  std::vector<HerdResult> herds;
};

class MatchRunner {
 public:
  static constexpr double kMatchSeconds = 90.0;

  MatchRunner(engine::Engine& engine, Autopilot& autopilot) : engine_(engine), autopilot_(&autopilot) {}
  /// A runner for a person playing: no autopilot feeds the touches.
  explicit MatchRunner(engine::Engine& engine) : engine_(engine), autopilot_(nullptr) {}
  /// Replaces how one frame runs (the window pumps events, draws and shows it); false means the player quit,
  /// which ends the match as "quit".
  void SetFrameStep(std::function<bool()> step) { frameStep_ = std::move(step); }
  /// Frames the runner may still use; a match cut short by it ends as "frame limit".
  void SetFrameBudget(int64_t frames) { frameBudget_ = frames; }
  int64_t FrameBudget() const { return frameBudget_; }

  /// Starts the prepared match, plays it to its end, records it and prepares the next one.
  /// Empty ending when there is no match controller in the scene.
  MatchResult PlayOne();

 private:
  std::string Ending(double elapsed) const;
  MatchResult Record(double elapsed, std::string ending) const;

  engine::Engine& engine_;
  Autopilot* autopilot_;
  std::function<bool()> frameStep_;
  bool quit_ = false;
  int64_t frameBudget_ = INT64_MAX;
};

/// One line: "match N (ending, S s): player 45 alive; rival1 Name 12 eliminated; ...".
std::string FormatResult(int number, const MatchResult& result);

}  // namespace dinoherd
