/*
 * Each frame a drag sets the target heading, and the current heading closes part of the remaining
 * angle and is copied into the herd. Init comes first, since it finds the herd that receives the
 * copy and gives that herd a heading before the herd's own Init runs. When the touch ends, the
 * last target stays, so a turn begun by a drag still runs to its end.
 */
#include "arena/PlayerControl.h"

#include <algorithm>
#include <cmath>

#include "arena/DinasourGroup.h"
#include "arena/DirectionInput.h"
#include "arena/Heading.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace {
constexpr float kTurnDegrees = 10.0f;

// Mathf.LerpAngle's rule: the difference brought into [0, 360), then the shorter arc, so an exact
// half turn goes the positive way.
float LerpAngle(float a, float b, float t) {
  // From 170 to -170 the difference of -340 becomes 20, so the result passes through 180 and may
  // reach 190, which TurnedForward takes as it is.
  float d = std::fmod(b - a, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return a + d * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void PlayerControl::Update() { UpdateDirection(); }

void PlayerControl::Init() {
  instance = this;
  dinasourGrup = GetComponent<DinasourGroup>();
  targetDir = moveDirection = heading::kWorldForward;
  rotate = glm::angleAxis(glm::radians(kTurnDegrees), heading::kWorldUp);
  rRotate = glm::angleAxis(glm::radians(-kTurnDegrees), heading::kWorldUp);
  isAddAdCount = false;
  DinasourGroup* group = dinasourGrup.Get();
  if (!group) {
    engine::Log::Error("PlayerControl on " + gameObject().name + " finds no DinasourGroup; nothing to steer");
    return;
  }
  group->moveDirection = heading::kWorldForward;
  group->Init();
  if (!DirectionInput::Instance()) engine::Log::Warning("no DirectionInput in the scene; the player cannot steer");
}

void PlayerControl::UpdateDirection() {
  const DirectionInput* input = DirectionInput::Instance();
  if (input && input->isTouching) targetDir = heading::UnitOrZero({input->direction.x, 0.0f, input->direction.y});

  const float a = heading::SignedAngleFromForward(moveDirection);
  const float b = heading::SignedAngleFromForward(targetDir);
  const float t = gameObject().engine().time().DeltaTime() * angleSpeed;
  moveDirection = heading::TurnedForward(LerpAngle(a, b, t));
  if (DinasourGroup* group = dinasourGrup.Get()) group->moveDirection = moveDirection;
}
