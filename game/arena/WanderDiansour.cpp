#include "arena/WanderDiansour.h"

#include "arena/DinasourGroup.h"
#include "arena/Heading.h"
#include "arena/MemberDinasour.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/MissionCheckMgr.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
constexpr const char* kChangeAngleRoutine = "IEChangeAngle";
// The obstacle ray starts this high above the body and looks this far ahead.
constexpr float kRayHeight = 3.0f;
constexpr float kRayLength = 5.0f;
}  // namespace

void WanderDiansour::Start() {
  Init();
  StartMove();
}

void WanderDiansour::Init() {
  DinasourBase::Init();
  dinasourType = DinasourType::WanderDinasour;
}

void WanderDiansour::StartMove() {
  DinasourBase::StartMove();
  StartRoutine(kChangeAngleRoutine, IEChangeAngle());
}

void WanderDiansour::StopMove() {
  DinasourBase::StopMove();
  StopRoutine(kChangeAngleRoutine);
}

engine::Routine WanderDiansour::IEChangeAngle() {
  while (true) {
    ChangeDirection();
    co_await engine::WaitSeconds(changeAngleSecond);
  }
}

void WanderDiansour::ChangeDirection() {
  const int angle = gameObject().engine().random().Range(-90, 90);
  moveDirection = heading::TurnedAboutUp(moveDirection, static_cast<float>(angle));
  curSpeed = moveSpeed;
  curMoveDirection = moveDirection;
}

void WanderDiansour::Update() {
  if (!isMove) return;
  if (++curCheckHitCount > checkHitFrame) {
    curCheckHitCount = 0;
    CheckObstacleAndChangeDir();
  }
  MoveByForce();
}

void WanderDiansour::CheckObstacleAndChangeDir() {
  const engine::Transform& self = transform();
  engine::RaycastHit hit;
  if (engine::Physics(*this).Raycast(self.Position() + kRayHeight * self.Up(), moveDirection, kRayLength, hit)) {
    ChangeDirection();
  }
}

void WanderDiansour::OnTriggerEnter(engine::Collider& other) {
  const engine::GameObject& obj = other.gameObject();
  if (!obj.CompareTag("Dinasour")) return;
  const auto* member = obj.GetComponent<MemberDinasour>();
  DinasourGroup* group = member ? member->dinasourGroup.Get() : nullptr;
  if (!group) return;
  // The step's contacts are delivered one after another: a body captured or eliminated by an earlier
  // one is back in the pool (inactive), and a herd left without a leader is out of play.
  if (!obj.ActiveInHierarchy() || !group->leaderDinasour) return;
  DinasourGroup& herd = *group;
  herd.AddDinasour(transform().Position(), moveDirection, true);
  WanderDinasourGenerator::Instance()->Recycle(this);
  if (herd.isPlayer) MissionCheckMgr::Instance()->CheckAddMission(MissionType::CollectWander, 1);
}
