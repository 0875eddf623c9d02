/*
 * Plays a match by sending touches to the engine's input, as a finger would. BeforeFrame is a
 * small state machine driven by frame counts: press a finger, decide and drag at intervals, lift,
 * and press again on the next frame. For a decision, Observe copies the game's state into
 * situation_, the brain picks a heading from it, and DragPoint turns that into a screen position.
 */
#include "dinoherd/Autopilot.h"

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "arena/WanderDiansour.h"
#include "arena/WanderDinasourGenerator.h"
#include "engine/core/Engine.h"

namespace dinoherd {
namespace {
constexpr int kFramesBetweenDecisions = 6;
// The autopilot's draws come from their own stream, so watching does not change the match.
constexpr uint64_t kStreamSalt = 0x5a17c0ffee;
}  // namespace

Autopilot::Autopilot(engine::Engine& engine, uint64_t seed, AutopilotStyle style)
    : engine_(engine), random_(seed ^ kStreamSalt), brain_(style) {
  // The buffer is cleared and filled again at each look, so reserving once saves it from growing
  // during play.
  situation_.seen.reserve(1200);
}

// Does nothing to the input when no finger is down, so it can be called at any time.
void Autopilot::Release() {
  if (fingerDown_) engine_.input().ReleaseTouch(fingerId_);
  fingerDown_ = false;
}

void Autopilot::PressNewFinger() {
  const engine::Screen& screen = engine_.screen();
  // Braced values are evaluated left to right, so the draws come in a fixed order and the same
  // seed gives the same play.
  pressPoint_ = {random_.Range(0.3f, 0.7f) * static_cast<float>(screen.width),
                 random_.Range(0.15f, 0.45f) * static_cast<float>(screen.height)};
  dragRadius_ = random_.Range(60.0f, 130.0f);
  // A new id for each press makes it a new touch and not a continuation of the last.
  ++fingerId_;
  engine_.input().PressTouch(fingerId_, pressPoint_);
  fingerDown_ = true;
  framesToLift_ = random_.Range(120, 600);
}

glm::vec2 Autopilot::DragPoint(const glm::vec3& heading) const {
  // Screen right steers toward world +x and screen up toward world +z.
  return pressPoint_ + glm::vec2(heading.x, heading.z) * dragRadius_;
}

void Autopilot::Observe() {
  situation_.seen.clear();
  GameControl* control = GameControl::Instance();
  DinasourGroup* self = control ? control->selfGroup.Get() : nullptr;
  const MemberDinasour* leader = self ? self->leaderDinasour.Get() : nullptr;
  // Without a leader nothing is seen, and the other fields keep what they held at the last look.
  if (!leader) return;
  situation_.leaderPosition = leader->transform().Position();
  situation_.ownBodies = self->GetGroupCount();
  situation_.heading = self->moveDirection;
  situation_.ownSpeed = self->moveSpeed;
  for (const auto& ref : control->groupList) {
    const DinasourGroup* herd = ref.Get();
    // The own herd is left out, so its bodies are never weighed as food or danger.
    if (!herd || herd == self || herd->isDead) continue;
    for (const auto& bodyRef : herd->dinasourList) {
      const MemberDinasour* body = bodyRef.Get();
      if (!body || !body->gameObject().ActiveInHierarchy()) continue;
      const auto kind = body->isLeader ? SeenBody::Kind::HerdLeader : SeenBody::Kind::HerdMember;
      situation_.seen.push_back(
          {kind, body->transform().Position(), herd->GetGroupCount(), herd->moveDirection * herd->moveSpeed});
    }
  }
  if (WanderDinasourGenerator* wanderers = WanderDinasourGenerator::Instance()) {
    for (const auto& ref : wanderers->dinasourList) {
      const WanderDiansour* wanderer = ref.Get();
      if (!wanderer) continue;
      // Wanderers belong to no herd, so their body count is 0.
      situation_.seen.push_back({SeenBody::Kind::Wanderer, wanderer->transform().Position(), 0,
                                 wanderer->moveDirection * wanderer->moveSpeed});
    }
  }
}

void Autopilot::BeforeFrame() {
  if (!fingerDown_) {
    PressNewFinger();
    // Zero makes the next frame decide at once, so a new finger doesn't rest undragged for a whole
    // interval.
    framesToDecision_ = 0;
    return;
  }
  if (--framesToLift_ <= 0) {
    // A thumb lifts now and then; the herd holds its heading meanwhile.
    Release();
    return;
  }
  // Counted down from 6, this lets every sixth frame through; between them the finger stays where
  // it was last moved.
  if (--framesToDecision_ > 0) return;
  framesToDecision_ = kFramesBetweenDecisions;
  Observe();
  const Decision decision = brain_.Decide(situation_, random_);
  heading_ = decision.heading;
  // Fed back into the next decision, where the brain favours a target close to the last one and so
  // doesn't waver between two.
  situation_.lastTarget = decision.target;
  engine_.input().MoveTouch(fingerId_, DragPoint(heading_));
}

}  // namespace dinoherd
