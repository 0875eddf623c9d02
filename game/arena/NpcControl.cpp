#include "arena/NpcControl.h"

#include "arena/DinasourGroup.h"
#include "arena/Heading.h"
#include "arena/MemberDinasour.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
constexpr const char* kChangeDirectionRoutine = "IEChangeDirection";
}

void NpcControl::Init() {
  dinasourGrup = GetComponent<DinasourGroup>();
  moveDirection = heading::kWorldForward;
  DinasourGroup* group = dinasourGrup.Get();
  if (!group) {
    engine::Log::Error("NpcControl on " + gameObject().name + " finds no DinasourGroup; nothing to steer");
    return;
  }
  group->moveDirection = moveDirection;
  group->Init();
}

void NpcControl::StartChangeDir() { StartRoutine(kChangeDirectionRoutine, IEChangeDirection()); }

void NpcControl::StopChangeDir() { StopRoutine(kChangeDirectionRoutine); }

engine::Routine NpcControl::IEChangeDirection() {
  while (true) {
    Decide();
    co_await engine::WaitSeconds(intervalTime);
  }
}

void NpcControl::Decide() {
  DinasourBase* seen = CheckRangeDinasour();
  if (!seen) {
    ChangeDirection();
    return;
  }
  // A body was seen, so the own herd and its leader are there.
  const DinasourGroup& group = *dinasourGrup.Get();
  const glm::vec3 own = group.leaderDinasour.Get()->transform().Position();
  const glm::vec3 other = seen->transform().Position();
  glm::vec3 toward = other - own;
  if (seen->dinasourType == DinasourType::MemberDinasour) {
    const DinasourGroup* otherGroup = static_cast<MemberDinasour*>(seen)->dinasourGroup.Get();
    if (otherGroup->curMenberCount >= group.curMenberCount) toward = own - other;  // flee
  }
  // Two bodies at one point give no way to go; the heading then stays as it was.
  if (glm::dot(toward, toward) > 0.0f) SetHeading(glm::normalize(toward));
}

DinasourBase* NpcControl::CheckRangeDinasour() {
  const DinasourGroup* group = dinasourGrup.Get();
  const MemberDinasour* leader = group ? group->leaderDinasour.Get() : nullptr;
  if (!leader) return nullptr;
  DinasourBase* seen = nullptr;
  // The first body of the query's order that is a wanderer or in another herd; the rest are not looked at.
  engine::Physics(*this).ForEachOverlap(leader->transform().Position(), checkRange, [&](engine::Collider& collider) {
    DinasourBase* body = DinasourBase::OfCollider(collider);
    if (!body || !collider.gameObject().CompareTag("Dinasour")) return true;
    if (body->dinasourType == DinasourType::WanderDinasour) {
      seen = body;
      return false;
    }
    // A body typed as a herd member that is not one (or has no herd) is nobody's: skipped.
    MemberDinasour* member = body->AsMember();
    const DinasourGroup* otherGroup = member ? member->dinasourGroup.Get() : nullptr;
    if (!otherGroup || otherGroup->groupId == group->groupId) return true;
    seen = member;
    return false;
  });
  return seen;
}

void NpcControl::ChangeDirection() {
  const int angle = gameObject().engine().random().Range(-180, 180);
  const glm::vec3 turned = heading::UnitOrZero(heading::TurnedAboutUp(moveDirection, static_cast<float>(angle)));
  SetHeading(turned);
}

void NpcControl::SetHeading(const glm::vec3& direction) {
  moveDirection = direction;
  if (DinasourGroup* group = dinasourGrup.Get()) group->moveDirection = direction;
}
