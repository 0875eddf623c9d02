#pragma once
// Plays matches headless through the screens: taps the main screen's and the HUD's start buttons,
// steers with the autopilot until a result or elimination screen shows, reads it, taps continue and
// closes the unlock popups; now and then it looks at the skin and settings screens first.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dinoherd/ScreenPilot.h"

#include "dinoherd/ScreenPilot.h"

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
  std::string
      ending;  // "time up", "all rivals eliminated", "player eliminated", "frame limit", "quit", "no end screen"
  std::vector<HerdResult> herds;
  /// The end screen as shown: one line per row of the result table, or the elimination screen's texts.
  std::vector<std::string> table;
};

class MatchRunner {
 public:
  static constexpr double kMatchSeconds = 90.0;

  /// The autopilot steers and taps the screens' buttons; seed drives its visits to the side screens.
  MatchRunner(engine::Engine& engine, Autopilot& autopilot, uint64_t seed = 1)
      : engine_(engine), autopilot_(&autopilot), pilot_(engine, seed) {}
  /// A runner for a person playing: nothing feeds the touches, the person taps the buttons.
  explicit MatchRunner(engine::Engine& engine) : engine_(engine), autopilot_(nullptr), pilot_(engine, 1) {}
  /// Replaces how one frame runs (the window pumps events, draws and shows it); false means the player quit,
  /// which ends the match as "quit".
  void SetFrameStep(std::function<bool()> step) { frameStep_ = std::move(step); }
  /// Frames the runner may still use; a match cut short by it ends as "frame limit".
  void SetFrameBudget(int64_t frames) { frameBudget_ = frames; }
  int64_t FrameBudget() const { return frameBudget_; }

  /// From the main screen: plays one match to its end screen, records it and returns to the main screen.
  /// Empty ending when the scene lacks the match controller or the screens, or the start did not take.
  MatchResult PlayOne();

 private:
  std::string Ending(double elapsed) const;
  MatchResult Record(double elapsed, std::string ending) const;
  std::vector<std::string> EndScreenTable() const;
  void Continue();
  /// One frame as set; notes a quit.
  void Step();
  /// Runs frames until done() holds, the player quits or the frames run out; false unless done() holds.
  template <class F>
  bool StepUntil(F done);

  engine::Engine& engine_;
  Autopilot* autopilot_;
  ScreenPilot pilot_;
  std::function<bool()> frameStep_;
  bool quit_ = false;
  int64_t frameBudget_ = INT64_MAX;
};

/// One line: "match N (ending, S s): player 45 alive; rival1 Name 12 eliminated; ...", then the end
/// screen's lines, each indented.
std::string FormatResult(int number, const MatchResult& result);

}  // namespace dinoherd
