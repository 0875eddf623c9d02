/*
 * Plays one match at a time through the game's own screens, one frame after another. A match is
 * started by tapping the buttons or waiting for a person to do so, then frames run until an
 * outcome has a name. The result is copied while the end screen is still up, and only then is that
 * screen left or the match stopped. Step runs a frame and notes a quit, while its callers in the
 * match loop and StepUntil charge the frame budget.
 */
#include "dinoherd/MatchRunner.h"

#include <cstdio>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "dinoherd/Autopilot.h"
#include "engine/core/Engine.h"
#include "ui/DeadPanel.h"
#include "ui/GameEndPanel.h"
#include "ui/GamePanel.h"
#include "ui/MainPanel.h"
#include "ui/UIManager.h"

namespace dinoherd {
namespace {
// The HUD's countdown ends every match; past this margin no end screen is coming.
constexpr double kEndScreenMargin = 10.0;
// The result screen's rows take about two seconds to slide in.
constexpr int kEntryAnimationFrames = 150;
constexpr int kContinueAttempts = 3;

// Null when the panel is absent or of another type, so callers test it before use.
GameEndPanel* ResultScreen() {
  return dynamic_cast<GameEndPanel*>(UIManager::Instance()->GetPanel(PanelType::GameEndPanel));
}

std::string TextOf(const engine::Ref<engine::Text>& label) { return label ? label->text : std::string(); }

}  // namespace

// Empty means the match goes on. Screens are checked before the limits, so a match that ends on
// its last budgeted frame keeps its real ending.
std::string MatchRunner::Ending(double elapsed) const {
  const PanelType shown = pilot_.Shown();
  if (shown == PanelType::DeadPanel) return "player eliminated";
  if (shown == PanelType::GameEndPanel) {
    const GameControl* control = GameControl::Instance();
    const int rivals = static_cast<int>(control->groupList.size()) - 1;
    // One herd in the list is the player's: with 8 herds, 7 dead make "all rivals eliminated".
    // Without the rivals > 0 test, a lone herd would satisfy 0 >= 0.
    return rivals > 0 && control->DeadCount() >= rivals ? "all rivals eliminated" : "time up";
  }
  if (frameBudget_ <= 0) return "frame limit";
  if (elapsed > kMatchSeconds + kEndScreenMargin) return "no end screen";
  return {};
}

// Must run before the end screen is left, because the table is read from the panel showing now.
MatchResult MatchRunner::Record(double elapsed, std::string ending) const {
  MatchResult result;
  result.gameSeconds = elapsed;
  result.ending = std::move(ending);
  for (const auto& ref : GameControl::Instance()->groupList) {
    if (const DinasourGroup* herd = ref.Get()) {
      result.herds.push_back({herd->groupId, herd->nickName, herd->curMenberCount, herd->isDead});
    }
  }
  result.table = EndScreenTable();
  return result;
}

std::vector<std::string> MatchRunner::EndScreenTable() const {
  std::vector<std::string> lines;
  if (pilot_.Shown() == PanelType::DeadPanel) {
    if (const DeadPanel* dead = DeadPanel::Instance.Get()) lines = {TextOf(dead->killTxt), TextOf(dead->scoreTxt)};
    return lines;
  }
  const GameEndPanel* end = pilot_.Shown() == PanelType::GameEndPanel ? ResultScreen() : nullptr;
  if (!end) return lines;
  for (const auto& ref : end->itemList) {
    const GameEndItem* row = ref.Get();
    // Inactive rows are not on screen, so they stay out of the table.
    if (!row || !row->gameObject().ActiveSelf()) continue;
    lines.push_back(TextOf(row->rankTxt) + "  " + TextOf(row->nickNameTxt) + "  " + TextOf(row->countTxt) + "  " +
                    TextOf(row->scoreTxt));
  }
  lines.push_back(TextOf(end->scoreTxt));
  return lines;
}

// Waits 150 frames, then taps until the screen differs from the one seen on entry, at most three
// times. A quit or spent budget cuts the wait short.
void MatchRunner::Continue() {
  const PanelType endScreen = pilot_.Shown();
  engine::Ref<engine::Button> button;
  if (endScreen == PanelType::DeadPanel) {
    if (DeadPanel* dead = DeadPanel::Instance.Get()) button = dead->continueBtn;
  } else if (GameEndPanel* end = ResultScreen(); end && endScreen == PanelType::GameEndPanel) {
    button = end->continueBtn;
  }
  // A person watches the rows slide in before reaching for the button.
  StepUntil([this, waited = 0]() mutable { return ++waited > kEntryAnimationFrames; });
  for (int attempt = 0; attempt < kContinueAttempts && pilot_.Shown() == endScreen; ++attempt) {
    pilot_.TapWhenShown(button, kEntryAnimationFrames);
  }
  pilot_.CloseUnlockPopups();
}

void MatchRunner::Step() {
  if (frameStep_) {
    // The step is called first so that the frame runs even after a quit, and a later true cannot
    // clear quit_.
    quit_ = !frameStep_() || quit_;
  } else {
    engine_.RunFrame();
  }
}

template <class F>
bool MatchRunner::StepUntil(F done) {
  // The condition is tested before the budget, so one that already holds succeeds with no frames
  // left and runs none.
  while (!done()) {
    if (quit_ || frameBudget_ <= 0) return false;
    Step();
    --frameBudget_;
  }
  return true;
}

MatchResult MatchRunner::PlayOne() {
  GameControl* control = GameControl::Instance();
  MainPanel* main = MainPanel::Instance.Get();
  GamePanel* hud = GamePanel::Instance.Get();
  if (!control || !main || !hud) return {};
  pilot_.SetFrameStep([this] { Step(); });  // here, not at construction: the runner may have been moved
  if (autopilot_) {
    pilot_.CloseUnlockPopups();
    pilot_.VisitSideScreens();
    // Order matters: the HUD's button is tapped only after the main screen's tap succeeded, and
    // the match must then be running.
    if (!pilot_.TapButton(main->startBtn) || !pilot_.TapButton(hud->startBtn) || !control->MatchRunning()) return {};
  } else if (!StepUntil([control] { return control->MatchRunning(); })) {
    MatchResult result;
    result.ending = quit_ ? "quit" : "frame limit";
    return result;
  }
  // Elapsed time is engine time counted from here, so time spent in menus does not use up the
  // match.
  const double start = engine_.time().TimeSinceStart();
  std::string ending;
  while (ending.empty()) {
    if (autopilot_) autopilot_->BeforeFrame();
    Step();
    // At least one frame runs whatever the budget. With a budget of 1, this reaches 0 and Ending
    // reports "frame limit" unless an end screen came up.
    --frameBudget_;
    ending = quit_ ? "quit" : Ending(engine_.time().TimeSinceStart() - start);
  }
  if (autopilot_) autopilot_->Release();
  MatchResult result = Record(engine_.time().TimeSinceStart() - start, ending);
  if (ending == "frame limit" || ending == "no end screen" || ending == "quit") {
    // These endings do not go through the continue button, so the match is stopped directly, after
    // its herds were recorded.
    control->StopGame();
    return result;
  }
  if (autopilot_) {
    Continue();
  } else {
    StepUntil([this] { return pilot_.Shown() == PanelType::MainPanel; });
  }
  return result;
}

std::string FormatResult(int number, const MatchResult& result) {
  char head[96];
  std::snprintf(head, sizeof head, "match %d (%s, %.1f s):", number, result.ending.c_str(), result.gameSeconds);
  std::string line = head;
  if (!result.herds.empty()) {
    const int playerSize = result.herds.front().size;
    int rank = 1;
    // Rank is one plus the number of strictly larger herds, measured from the first in the list,
    // so ties share a rank. Sizes 45, 60 and 12 give rank 2/3.
    for (const HerdResult& herd : result.herds) rank += herd.size > playerSize ? 1 : 0;
    line += " rank " + std::to_string(rank) + "/" + std::to_string(result.herds.size()) + ";";
  }
  for (const HerdResult& herd : result.herds) {
    line += herd.groupId == 0 ? std::string(" player") : "; rival" + std::to_string(herd.groupId) + " " + herd.nickName;
    line += " " + std::to_string(herd.size) + (herd.eliminated ? " eliminated" : " alive");
  }
  for (const std::string& row : result.table) line += "\n    " + row;
  return line;
}

}  // namespace dinoherd
