#include "arena/DinasourGroup.h"

#include <algorithm>

#include "arena/DinasourAnimatorManager.h"
#include "arena/MemberDinasour.h"
#include "arena/NpcControl.h"
#include "arena/PlayerControl.h"
#include "data/ModelData.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolManager.h"

namespace {
constexpr const char* kPoolName = "DinasourPool";
constexpr const char* kBodyTemplate = "MemberDinasour";
constexpr float kLeaderMass = 100.0f;
constexpr float kMemberMass = 1.0f;
constexpr int kSpreadMin = -20;
constexpr int kSpreadMaxExclusive = 20;
constexpr float kReinforcementBehind = 4.0f;
constexpr int kReinforcementMinSeconds = 1;
constexpr int kReinforcementMaxSecondsExclusive = 20;
constexpr double kHideCheckSeconds = 2.0;
constexpr float kShowDistanceSquared = 200.0f * 200.0f;
constexpr int kAdBonusCount = 10;
constexpr float kAdBonusSpread = 15.0f;
}  // namespace

MemberDinasour* DinasourGroup::TakeBody(float scale, float mass) {
  if (!pool) {
    engine::Log::Error(std::string("herd ") + gameObject().name + " has no pool " + kPoolName + " to take bodies from");
    return nullptr;
  }
  engine::GameObject* obj = pool->Take(kBodyTemplate);
  if (!obj) return nullptr;  // the pool has written why
  auto* body = obj->GetComponent<MemberDinasour>();
  if (!body) {
    engine::Log::Error(std::string("template ") + kBodyTemplate + " carries no MemberDinasour");
    pool->Return(*obj);
    return nullptr;
  }
  obj->transform().SetParent(&transform(), true);
  obj->transform().SetLocalScale(glm::vec3(scale));
  if (auto* rb = obj->GetComponent<engine::RigidBody>()) rb->SetMass(mass);
  body->dinasourGroup = this;
  body->modelId = modelId;
  return body;
}

void DinasourGroup::ReturnBody(MemberDinasour& body) {
  body.StopMove();
  body.UnLoadModel();
  engine::GameObject& obj = body.gameObject();
  obj.transform().SetParent(&pool->transform(), true);
  obj.SetActive(false);
  pool->Return(obj);
}

void DinasourGroup::ReportUnknownModel() const {
  if (!ModelData::Instance()->GetPrefabName(modelId).empty()) return;
  engine::Log::Error("herd " + std::to_string(groupId) + ": model " + std::to_string(modelId) +
                     " has no PrefabName in the model table; its bodies show no model");
}

void DinasourGroup::Init() {
  pool = gameObject().engine().Get<::engine::PoolManager>().Get(kPoolName);
  ReportUnknownModel();
  dinasourList.clear();
  curMenberCount = 0;
  GenerateLeader();
  GenerateMember();
}

void DinasourGroup::GenerateLeader() {
  MemberDinasour* leader = TakeBody(mainDinasourScale, kLeaderMass);
  if (!leader) return;
  leader->gameObject().SetActive(true);
  leader->transform().SetPosition(initPos);
  leader->isLeader = true;
  leader->Init();
  leaderDinasour = leader;
  dinasourList.push_back(leader);
  curMenberCount += 1;
}

void DinasourGroup::GenerateMember() {
  engine::Random& random = gameObject().engine().random();
  for (int i = 0; i < initMenberCount; ++i) {
    MemberDinasour* body = TakeBody(normalDinasourScale, kMemberMass);
    if (!body) break;
    const int a = random.Range(kSpreadMin, kSpreadMaxExclusive);
    const int b = random.Range(kSpreadMin, kSpreadMaxExclusive);
    body->transform().SetLocalPosition(initPos + glm::vec3(static_cast<float>(a), 0.0f, static_cast<float>(b)));
    body->isLeader = false;
    body->Init();
    dinasourList.push_back(body);
  }
  curMenberCount += initMenberCount;
}

void DinasourGroup::StartMove() {
  isShow = true;
  isMove = true;
  for (MemberDinasour* body : dinasourList) body->StartMove();
  StartRoutine("IEAddNpcDinasour", IEAddNpcDinasour());
  StartRoutine("IECheckAndHide", IECheckAndHide());
}

void DinasourGroup::StopMove() {
  isMove = false;
  for (MemberDinasour* body : dinasourList) body->isMove = false;
  StopRoutine("IEAddNpcDinasour");
  StopRoutine("IECheckAndHide");
}

void DinasourGroup::Update() {
  if (!isMove) return;
  if (++curCheckTouchFrame < checkTouchFrameRate) return;
  curCheckTouchFrame = 0;
  CheckTouchLeader();
}

void DinasourGroup::CheckTouchLeader() {
  for (MemberDinasour* body : dinasourList) {
    body->isCheckTouch = false;
    body->isTouchLeader = false;
  }
  if (!leaderDinasour) return;
  touchQueue_.clear();
  touchQueue_.push_back(leaderDinasour);
  leaderDinasour->isTouchLeader = true;
  leaderDinasour->isCheckTouch = true;
  engine::PhysicsWorld& physics = engine::Physics(*this);
  // touchQueue_ only grows while it is walked; head marks its front.
  for (size_t head = 0; head < touchQueue_.size(); ++head) {
    physics.OverlapSphere(touchQueue_[head]->transform().Position(), groupRange, touchFound_);
    for (engine::Collider* collider : touchFound_) {
      engine::GameObject& obj = collider->gameObject();
      if (!obj.CompareTag("Dinasour")) continue;
      auto* body = obj.GetComponent<MemberDinasour>();
      if (!body) continue;
      body->isTouchLeader = true;
      if (body->isCheckTouch) continue;
      body->isCheckTouch = true;
      touchQueue_.push_back(body);
    }
  }
}

MemberDinasour* DinasourGroup::AddDinasour(glm::vec3 pos, glm::vec3 direction, bool isMove) {
  curMenberCount += 1;
  if (isPlayer) {
    // the "Get" sound plays here once AudioManager exists
  }
  if (GetGroupCount() > MaxMemberCount) return nullptr;
  MemberDinasour* body = TakeBody(normalDinasourScale, kMemberMass);
  if (!body) return nullptr;
  body->transform().SetLocalPosition(pos);
  body->isLeader = false;
  body->moveDirection = direction;
  body->Init();
  if (body->modelTran) body->modelTran->SetForward(direction);
  dinasourList.push_back(body);
  if (isMove) body->StartMove();
  return body;
}

void DinasourGroup::RemoveDinasour(MemberDinasour* dinasour) {
  curMenberCount -= 1;
  if (GetGroupCount() < curMenberCount) {
    engine::Log::Info("remove logical diansour");
    return;
  }
  auto it = std::find(dinasourList.begin(), dinasourList.end(), dinasour);
  if (it == dinasourList.end()) {
    engine::Log::Warning("herd " + gameObject().name + " was asked to remove a body it does not hold");
    return;
  }
  ReturnBody(*dinasour);
  dinasourList.erase(it);
}

void DinasourGroup::ChangeModel(int id) {
  modelId = id;
  ReportUnknownModel();
  for (MemberDinasour* body : dinasourList) body->ChangeModel(id);
}

void DinasourGroup::RecycleAll() {
  for (MemberDinasour* body : dinasourList) ReturnBody(*body);
  dinasourList.clear();
  isMove = false;
  leaderDinasour = nullptr;
  curMenberCount = 0;
  if (auto* npc = GetComponent<NpcControl>()) npc->StopChangeDir();
}

engine::Routine DinasourGroup::IEAddNpcDinasour() {
  engine::Random& random = gameObject().engine().random();
  while (true) {
    co_await engine::WaitSeconds(random.Range(kReinforcementMinSeconds, kReinforcementMaxSecondsExclusive));
    if (isPlayer || isDead || !leaderDinasour) co_return;
    engine::Transform& leader = leaderDinasour->transform();
    // Steering turns only the models, so this is the leader body's fixed forward axis.
    MemberDinasour* body =
        AddDinasour(leader.Position() - kReinforcementBehind * leader.Forward(), moveDirection, true);
    if (body) body->gameObject().SetActive(isShow);
  }
}

void DinasourGroup::SetBodiesShown(bool shown) {
  for (MemberDinasour* body : dinasourList) {
    body->gameObject().SetActive(shown);
    if (shown && body->animator) body->animator->Move();
  }
}

engine::Routine DinasourGroup::IECheckAndHide() {
  while (true) {
    co_await engine::WaitSeconds(kHideCheckSeconds);
    if (isPlayer || isDead || !leaderDinasour) co_return;
    const PlayerControl* control = PlayerControl::Instance();
    const DinasourGroup* player = control ? control->dinasourGrup : nullptr;
    if (!player || !player->leaderDinasour) co_return;
    const glm::vec3 between = leaderDinasour->transform().Position() - player->leaderDinasour->transform().Position();
    isShow = glm::dot(between, between) <= kShowDistanceSquared;
    SetBodiesShown(isShow);
  }
}

void DinasourGroup::ADAddCount() {
  if (!leaderDinasour) {
    engine::Log::Warning("herd " + gameObject().name + " has no leader to gather the ad bonus round");
    return;
  }
  engine::Random& random = gameObject().engine().random();
  for (int i = 0; i < kAdBonusCount; ++i) {
    const float x = random.Range(-kAdBonusSpread, kAdBonusSpread);
    const float z = random.Range(-kAdBonusSpread, kAdBonusSpread);
    AddDinasour(leaderDinasour->transform().Position() + glm::vec3(x, 0.0f, z), moveDirection, false);
  }
}
