#include "arena/MemberDinasour.h"

#include <cmath>

#include "arena/DinasourAnimatorManager.h"
#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "data/MissionCheckMgr.h"
#include "data/ModelData.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/pool/ObjectPool.h"

namespace {
constexpr float kBehindPointSpeedFactor = 0.3f;
constexpr float kStragglerSpeedFactor = 1.2f;
constexpr float kProbeHeight = 2.0f;
constexpr float kProbeLength = 12.0f;
constexpr float kStuckTurnDegrees = 10.0f;
constexpr double kAvoidSeconds = 1.0;

glm::vec3 Normalised(const glm::vec3& v) {
  const float lengthSquared = glm::dot(v, v);
  return lengthSquared > 0.0f ? v / std::sqrt(lengthSquared) : glm::vec3(0.0f);
}

/// v turned by degrees about the world up axis; positive turns +z toward +x.
glm::vec3 TurnAboutUp(const glm::vec3& v, float degrees) {
  const float r = glm::radians(degrees);
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
}  // namespace

void MemberDinasour::Init() {
  dinasourType = DinasourType::MemberDinasour;
  pool = ArenaPool::Find(gameObject().engine());
  LoadModel(modelId);
  DinasourBase::Init();
}

void MemberDinasour::StartMove() {
  DinasourBase::StartMove();
  const DinasourGroup* group = dinasourGroup.Get();
  const MemberDinasour* leader = group ? group->leaderDinasour.Get() : nullptr;
  leaderTrans = leader ? &leader->transform() : nullptr;
}

void MemberDinasour::LoadModel(int id) {
  const std::string prefabName = ModelData::Instance()->GetPrefabName(id);
  if (prefabName.empty()) return;  // the herd reports an unknown model once for all its bodies
  engine::ObjectPool* models = pool.Get();
  if (!models) {
    engine::Log::Error(std::string("no pool ") + ArenaPool::kName + "; " + gameObject().name +
                       " stays without a model");
    return;
  }
  engine::GameObject* model = models->Take(prefabName);
  if (!model) return;  // the pool has written why
  engine::Transform& shown = model->transform();
  modelTran = &shown;
  shown.SetParent(&transform(), true);
  shown.SetLocalPosition(glm::vec3(0.0f));
  shown.SetLocalScale(glm::vec3(1.0f));
  model->SetActive(true);
  animator = model->GetComponent<DinasourAnimatorManager>();
}

void MemberDinasour::UnLoadModel() {
  engine::Transform* shown = modelTran.Get();
  // The body keeps no hold on a model that another body may take next.
  modelTran.Reset();
  animator.Reset();
  engine::ObjectPool* models = pool.Get();
  if (!shown || !models) return;
  engine::GameObject& model = shown->gameObject();
  model.transform().SetParent(&models->transform(), true);
  model.SetActive(false);
  models->Return(model);
}

void MemberDinasour::ChangeModel(int id) {
  if (id == modelId) return;
  modelId = id;
  UnLoadModel();
  LoadModel(modelId);
}

void MemberDinasour::Update() {
  if (!isMove) return;
  const DinasourGroup* group = dinasourGroup.Get();
  if (!group) return;
  if (++changeFrameCounter >= changeFrame) changeFrameCounter = 0;
  moveDirection = group->moveDirection;
  moveSpeed = group->moveSpeed;
  angleSpeed = group->angleSpeed;
  if (isLeader) {
    UpdateLeaderMove();
  } else {
    UpdateDinasourMove();
  }
  MoveByForce();
}

void MemberDinasour::UpdateLeaderMove() {
  curSpeed = moveSpeed;
  curMoveDirection = moveDirection;
  curAngleSpeed = angleSpeed;
}

void MemberDinasour::UpdateDinasourMove() {
  curAngleSpeed = angleSpeed;
  const engine::Transform* leader = leaderTrans.Get();
  if (!leader) {
    curSpeed = 0.0f;  // a follower whose herd has no leader has nothing to follow
    return;
  }
  const glm::vec3 followPoint = leader->Position() - moveDirection * targetOffset;
  if (isTouchLeader) {
    curMoveDirection = moveDirection;
    // The herd container stands at the world origin, so the local position is the world one.
    const glm::vec3 toPoint = Normalised(followPoint - transform().LocalPosition());
    curSpeed = glm::dot(toPoint, moveDirection) < 0.0f ? kBehindPointSpeedFactor * moveSpeed : moveSpeed;
    return;
  }
  if (!isTouchObstacle) {
    const glm::vec3 avoid = CheckObstable();
    if (avoid == glm::vec3(0.0f)) {
      curMoveDirection = followPoint - transform().Position();
    } else {
      StartObstacleAvoidance(avoid);
    }
  }
  curSpeed = kStragglerSpeedFactor * moveSpeed;
}

void MemberDinasour::StartObstacleAvoidance(const glm::vec3& direction) {
  curMoveDirection = direction;
  isTouchObstacle = true;
  StartRoutine("IEDelayResetTouchObatacle", IEDelayResetTouchObatacle());
}

glm::vec3 MemberDinasour::CheckObstable() {
  engine::Transform& self = transform();
  const glm::vec3 up = self.Up();
  const engine::Transform* model = modelTran.Get();
  const glm::vec3 forward = model ? model->Forward() : self.Forward();
  engine::RaycastHit hit;
  if (engine::Physics(*this).Raycast(self.Position() + kProbeHeight * up, forward, kProbeLength, hit) &&
      hit.collider->gameObject().CompareTag("Obstacle")) {
    const glm::vec3 along = glm::cross(glm::vec3(hit.normal.x, 0.0f, hit.normal.z), up);
    return Normalised(glm::vec3(along.x, 0.0f, along.z));
  }
  const engine::RigidBody* body = rigidbody.Get();
  if (body && body->Velocity() == glm::vec3(0.0f)) return TurnAboutUp(forward, kStuckTurnDegrees);
  return glm::vec3(0.0f);
}

engine::Routine MemberDinasour::IEDelayResetTouchObatacle() {
  co_await engine::WaitSeconds(kAvoidSeconds);
  isTouchObstacle = false;
}

void MemberDinasour::OnDisable() {
  // Deactivation ends the routine that would clear the avoidance; a body hidden or pooled mid-avoidance
  // would otherwise keep its detour direction for good.
  isTouchObstacle = false;
}

namespace {
/// The rule's outcome for its losing herd: the eliminated one also reports and empties.
void ReportElimination(DinasourGroup& loser, DinasourGroup& winner, const std::string& failedName) {
  engine::Log::Info("Dinasour group fail " + failedName);
  if (GameControl* control = GameControl::Instance()) {
    control->ReportEnd(loser.groupId, winner.groupId);
  } else {
    engine::Log::Warning("no GameControl in the scene to report the elimination of herd " +
                         std::to_string(loser.groupId));
  }
}

/// body leaves loser and reappears in winner as a follower where it stood, facing its way.
void MoveOver(MemberDinasour& body, DinasourGroup& loser, DinasourGroup& winner) {
  // A body won in the contact that ends the match must not set off on its own in a frozen herd.
  winner.AddDinasour(body.transform().Position(), body.moveDirection, winner.isMove);
  loser.RemoveDinasour(&body);
}
}  // namespace

void MemberDinasour::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Dinasour")) return;
  MemberDinasour* other = collision.gameObject->GetComponent<MemberDinasour>();
  if (!other || !gameObject().ActiveInHierarchy() || !other->gameObject().ActiveInHierarchy()) return;
  DinasourGroup* selfGroup = dinasourGroup.Get();
  DinasourGroup* otherGroup = other->dinasourGroup.Get();
  if (!selfGroup || !otherGroup || selfGroup == otherGroup) return;

  const int selfCount = selfGroup->GetGroupCount();
  const int otherCount = otherGroup->GetGroupCount();
  DinasourGroup* winner = nullptr;
  if (other->isLeader && otherCount < 2) {
    ReportElimination(*otherGroup, *selfGroup, other->gameObject().name);
    MoveOver(*other, *otherGroup, *selfGroup);
    otherGroup->RecycleAll();
    winner = selfGroup;
  } else if (isLeader && selfCount < 2) {
    ReportElimination(*selfGroup, *otherGroup, selfGroup->gameObject().name);
    MoveOver(*this, *selfGroup, *otherGroup);
    selfGroup->RecycleAll();
    winner = otherGroup;
  } else if (!other->isLeader && otherCount < selfCount) {
    MoveOver(*other, *otherGroup, *selfGroup);
    winner = selfGroup;
  } else if (!isLeader && selfCount < otherCount) {
    MoveOver(*this, *selfGroup, *otherGroup);
    winner = otherGroup;
  }
  if (winner && winner->isPlayer) MissionCheckMgr::Instance()->CheckAddMission(MissionType::Snatch, 1);
}
