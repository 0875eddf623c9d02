#include "dinoherd/MatchRunner.h"

#include <cstdio>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "dinoherd/Autopilot.h"
#include "engine/core/Engine.h"

namespace dinoherd {

std::string MatchRunner::Ending(double elapsed) const {
  const GameControl* control = GameControl::Instance();
  if (const DinasourGroup* self = control->selfGroup.Get(); self && self->isDead) return "player eliminated";
  const int rivals = static_cast<int>(control->groupList.size()) - 1;
  if (rivals > 0 && control->DeadCount() >= rivals) return "all rivals eliminated";
  if (elapsed >= kMatchSeconds) return "time up";
  if (quit_) return "quit";
  if (frameBudget_ <= 0) return "frame limit";
  return {};
}

MatchResult MatchRunner::Record(double elapsed, std::string ending) const {
  MatchResult result;
  result.gameSeconds = elapsed;
  result.ending = std::move(ending);
  for (const auto& ref : GameControl::Instance()->groupList) {
    if (const DinasourGroup* herd = ref.Get()) {
      result.herds.push_back({herd->groupId, herd->nickName, herd->curMenberCount, herd->isDead});
    }
  }
  return result;
}

MatchResult MatchRunner::PlayOne() {
  GameControl* control = GameControl::Instance();
  if (!control) return {};
  // What the HUD's start button does.
  control->StartGame();
  WanderDinasourGenerator::Instance()->StartGenerate();
  const double start = engine_.time().TimeSinceStart();
  std::string ending;
  while (ending.empty()) {
    if (autopilot_) autopilot_->BeforeFrame();
    if (frameStep_) {
      quit_ = !frameStep_();
    } else {
      engine_.RunFrame();
    }
    --frameBudget_;
    ending = Ending(engine_.time().TimeSinceStart() - start);
  }
  const double elapsed = engine_.time().TimeSinceStart() - start;
  // The countdown and the last elimination stop the match; after the player's own end the arena runs on
  // behind the elimination screen until its button resets the match.
  if (ending == "time up" || ending == "frame limit" || ending == "quit") control->StopGame();
  MatchResult result = Record(elapsed, ending);
  if (autopilot_) autopilot_->Release();
  control->GameEndReset();
  engine_.RunFrame();
  return result;
}

std::string FormatResult(int number, const MatchResult& result) {
  char head[96];
  std::snprintf(head, sizeof head, "match %d (%s, %.1f s):", number, result.ending.c_str(), result.gameSeconds);
  std::string line = head;
  if (!result.herds.empty()) {
    const int playerSize = result.herds.front().size;
    int rank = 1;
    for (const HerdResult& herd : result.herds) rank += herd.size > playerSize ? 1 : 0;
    line += " rank " + std::to_string(rank) + "/" + std::to_string(result.herds.size()) + ";";
  }
  for (const HerdResult& herd : result.herds) {
    line += herd.groupId == 0 ? std::string(" player") : "; rival" + std::to_string(herd.groupId) + " " + herd.nickName;
    line += " " + std::to_string(herd.size) + (herd.eliminated ? " eliminated" : " alive");
  }
  return line;
}

}  // namespace dinoherd
