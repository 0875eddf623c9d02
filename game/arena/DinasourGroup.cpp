/*
 * Fills a herd with bodies from the arena pool, keeps its size, and finds which bodies still hang
 * together with the leader. Init must run first: it finds the pool and creates the leader before
 * the members. StartMove then sets the bodies going and starts two named routines, reinforcement
 * and hiding, which StopMove ends by name. Bodies come in through TakeBody and leave through
 * ReturnBody, while the callers of both keep dinasourList and curMenberCount. The two counts
 * differ on purpose, since the size may grow past the number of real bodies.
 */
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
#include "services/AudioManager.h"

namespace {
constexpr const char* kBodyTemplate = "MemberDinasour";
// The same contact impulse changes a leader's speed by a hundredth of what it does to a member, so
// the crowd hardly pushes its leader about.
constexpr float kLeaderMass = 100.0f;
constexpr float kMemberMass = 1.0f;
constexpr int kSpreadMin = -20;
// The integer range leaves its upper end out, so offsets run from -20 to 19: a herd starting at x
// = 50 spreads its members over x = 30 to 69.
constexpr int kSpreadMaxExclusive = 20;
constexpr float kReinforcementBehind = 4.0f;
constexpr int kReinforcementMinSeconds = 1;
constexpr int kReinforcementMaxSecondsExclusive = 20;
constexpr double kHideCheckSeconds = 2.0;
constexpr float kShowDistanceSquared = 200.0f * 200.0f;
constexpr int kAdBonusCount = 10;
constexpr float kAdBonusSpread = 15.0f;
}  // namespace

// Gives a body that belongs to this herd but is not yet placed, initialised, listed or counted;
// the caller does all four. Null means that the pool is missing or gave nothing usable, and then
// no count may be raised.
MemberDinasour* DinasourGroup::TakeBody(float scale, float mass) {
  engine::ObjectPool* bodies = pool.Get();
  if (!bodies) {
    engine::Log::Error(std::string("herd ") + gameObject().name + " has no pool " + ArenaPool::kName +
                       " to take bodies from");
    return nullptr;
  }
  engine::GameObject* obj = bodies->Take(kBodyTemplate);
  if (!obj) return nullptr;  // the pool has written why
  auto* body = obj->GetComponent<MemberDinasour>();
  if (!body) {
    engine::Log::Error(std::string("template ") + kBodyTemplate + " carries no MemberDinasour");
    // The object was already taken, so it goes back before the failure is reported to the caller;
    // otherwise the pool would be one object short.
    bodies->Return(*obj);
    return nullptr;
  }
  obj->transform().SetParent(&transform(), true);
  // Set after the parent, so the scale is relative to the herd container. Scale and mass are
  // written on every take because a pooled body may have served as a leader before, with mass 100.
  obj->transform().SetLocalScale(glm::vec3(scale));
  if (auto* rb = obj->GetComponent<engine::RigidBody>()) rb->SetMass(mass);
  body->dinasourGroup = this;
  body->modelId = modelId;
  return body;
}

// Leaves dinasourList alone, because RecycleAll calls this while walking that list; the caller
// drops the entry afterwards. Without a pool the body is merely switched off and stays under the
// herd.
void DinasourGroup::ReturnBody(MemberDinasour& body) {
  body.StopMove();
  body.UnLoadModel();
  engine::GameObject& obj = body.gameObject();
  engine::ObjectPool* bodies = pool.Get();
  if (bodies) obj.transform().SetParent(&bodies->transform(), true);
  obj.SetActive(false);
  if (bodies) bodies->Return(obj);
}

void DinasourGroup::ReportUnknownModel() const {
  if (!ModelData::Instance()->GetPrefabName(modelId).empty()) return;
  engine::Log::Error("herd " + std::to_string(groupId) + ": model " + std::to_string(modelId) +
                     " has no PrefabName in the model table; its bodies show no model");
}

// modelId and initPos must be set before this call, as the bodies take both here. The list is
// cleared without returning its bodies, so a herd used before has to go through RecycleAll first.
void DinasourGroup::Init() {
  pool = ArenaPool::Find(gameObject().engine());
  ReportUnknownModel();
  dinasourList.clear();
  curMenberCount = 0;
  GenerateLeader();
  GenerateMember();
}

// When no body can be had, the herd goes on without a leader: the members are still made, and the
// methods that need a leader check for null.
void DinasourGroup::GenerateLeader() {
  MemberDinasour* leader = TakeBody(mainDinasourScale, kLeaderMass);
  if (!leader) return;
  leader->gameObject().SetActive(true);
  leader->transform().SetPosition(initPos);
  leader->isLeader = true;
  leader->Init();
  leaderDinasour = leader;
  dinasourList.emplace_back(leader);
  curMenberCount += 1;
}

void DinasourGroup::GenerateMember() {
  engine::Random& random = gameObject().engine().random();
  int made = 0;
  for (; made < initMenberCount; ++made) {
    MemberDinasour* body = TakeBody(normalDinasourScale, kMemberMass);
    // The first failed take ends the loop. If 30 members are asked for and the pool gives 12, made
    // is 12 and the herd's size becomes 13 with its leader.
    if (!body) break;
    const int a = random.Range(kSpreadMin, kSpreadMaxExclusive);
    const int b = random.Range(kSpreadMin, kSpreadMaxExclusive);
    body->transform().SetLocalPosition(initPos + glm::vec3(static_cast<float>(a), 0.0f, static_cast<float>(b)));
    body->isLeader = false;
    body->Init();
    dinasourList.emplace_back(body);
  }
  // A short pool leaves the herd smaller than asked; its size says what it really holds.
  curMenberCount += made;
}

void DinasourGroup::StartMove() {
  isShow = true;
  isMove = true;
  for (const auto& body : dinasourList) {
    if (MemberDinasour* b = body.Get()) b->StartMove();
  }
  // Both routines wait before they first act, and in the player's herd both end after that first
  // wait. isShow was set above so that reinforcements appear until a distance check says
  // otherwise.
  StartRoutine("IEAddNpcDinasour", IEAddNpcDinasour());
  StartRoutine("IECheckAndHide", IECheckAndHide());
}

void DinasourGroup::StopMove() {
  isMove = false;
  for (const auto& body : dinasourList) {
    // Clears the flag alone; the body's own StopMove is not called here, but when the body is
    // returned to the pool.
    if (MemberDinasour* b = body.Get()) b->isMove = false;
  }
  StopRoutine("IEAddNpcDinasour");
  StopRoutine("IECheckAndHide");
}

void DinasourGroup::Update() {
  if (!isMove) return;
  // With the default of 60, the check runs on every 60th update of a moving herd. The counter
  // keeps its value while the herd stands.
  if (++curCheckTouchFrame < checkTouchFrameRate) return;
  curCheckTouchFrame = 0;
  CheckTouchLeader();
}

// A breadth-first search from the leader. All marks are cleared first, so a herd without a leader
// ends with every body unlinked. With small colliders and a groupRange of 10, a body 9 units from
// the leader is linked directly, and one 18 units away is linked through it.
void DinasourGroup::CheckTouchLeader() {
  for (const auto& body : dinasourList) {
    if (MemberDinasour* b = body.Get()) {
      b->isCheckTouch = false;
      b->isTouchLeader = false;
    }
  }
  MemberDinasour* leader = leaderDinasour.Get();
  if (!leader) return;
  touchQueue_.clear();
  touchQueue_.push_back(leader);
  leader->isTouchLeader = true;
  leader->isCheckTouch = true;
  engine::PhysicsWorld& physics = engine::Physics(*this);
  // Every herd's bodies come from one template, so they share the leader's layer: the query looks there alone.
  const unsigned herdLayer = 1u << leader->gameObject().layer;
  // Marks what a body's sphere meets and queues what was not expanded yet; bodies marked and queued
  // already (most of what a herd's spheres meet) are passed by before the physics measures them.
  struct Marker : engine::OverlapVisitor {
    explicit Marker(std::vector<MemberDinasour*>& queue) : queue(queue) {}
    static MemberDinasour* Body(engine::Collider& collider) {
      DinasourBase* found = DinasourBase::OfCollider(collider);
      return found ? found->AsMember() : nullptr;
    }
    bool Skip(engine::Collider& collider) override {
      const MemberDinasour* body = Body(collider);
      // Anything that is not a herd body is dropped here, which is why Visit can use its body
      // without a null test.
      return !body || (body->isTouchLeader && body->isCheckTouch);
    }
    bool Visit(engine::Collider& collider) override {
      MemberDinasour* body = Body(collider);
      if (!collider.gameObject().CompareTag("Dinasour")) return true;
      body->isTouchLeader = true;
      if (!body->isCheckTouch) {
        body->isCheckTouch = true;
        queue.push_back(body);
      }
      return true;
    }
    std::vector<MemberDinasour*>& queue;
  } mark(touchQueue_);
  // A second visit changes nothing: once visited, a body is passed by before anything of it is read.
  mark.visitTag = physics.NewVisitTag();
  // touchQueue_ only grows while it is walked; head marks its front.
  for (size_t head = 0; head < touchQueue_.size(); ++head) {
    // The queue is read by index because Visit may append to it during this call, and a growing
    // vector would invalidate an iterator.
    physics.ForEachOverlap(touchQueue_[head]->transform().Position(), groupRange, mark, herdLayer);
  }
  touchQueue_.clear();  // scratch of this call only: nothing it found is kept for the next
}

MemberDinasour* DinasourGroup::AddDinasour(glm::vec3 pos, glm::vec3 direction, bool isMove) {
  if (isPlayer) AudioManager::Instance()->PlaySound(SoundName::Get);
  // At the cap the herd grows in size only.
  if (GetGroupCount() > MaxMemberCount) {
    // The test is "more than", so with a cap of 100 a body is still made at 100 and the herd can
    // hold 101. Beyond that, each call raises the size and gives null.
    curMenberCount += 1;
    return nullptr;
  }
  MemberDinasour* body = TakeBody(normalDinasourScale, kMemberMass);
  if (!body) return nullptr;  // below the cap a short pool gives no member: the size stays true
  curMenberCount += 1;
  // A local position, which equals the world position callers pass as long as the container stands
  // unturned and unscaled at the world origin.
  body->transform().SetLocalPosition(pos);
  body->isLeader = false;
  body->moveDirection = direction;
  body->Init();
  // Faces the model along its heading at once, so it does not first have to turn there while
  // moving.
  if (engine::Transform* model = body->modelTran.Get()) model->SetForward(direction);
  dinasourList.emplace_back(body);
  if (isMove) body->StartMove();
  return body;
}

// The size drops first and is then compared with the bodies held. At size 105 with 101 bodies it
// becomes 104 and the body stays; at size 102 with 101 bodies it becomes 101, no longer above the
// bodies, so this one goes.
void DinasourGroup::RemoveDinasour(MemberDinasour* dinasour) {
  curMenberCount -= 1;
  if (GetGroupCount() < curMenberCount) {
    engine::Log::Info("remove logical diansour");
    return;
  }
  auto it = std::find_if(dinasourList.begin(), dinasourList.end(),
                         [dinasour](const engine::Ref<MemberDinasour>& body) { return body.Get() == dinasour; });
  if (!dinasour || it == dinasourList.end()) {
    engine::Log::Warning("herd " + gameObject().name + " was asked to remove a body it does not hold");
    return;
  }
  ReturnBody(*dinasour);
  dinasourList.erase(it);
}

void DinasourGroup::ChangeModel(int id) {
  // Stored as well as passed on, because bodies taken later copy their model from here.
  modelId = id;
  ReportUnknownModel();
  for (const auto& body : dinasourList) {
    if (MemberDinasour* b = body.Get()) b->ChangeModel(id);
  }
}

void DinasourGroup::RecycleAll() {
  for (const auto& body : dinasourList) {
    if (MemberDinasour* b = body.Get()) ReturnBody(*b);
  }
  dinasourList.clear();
  isMove = false;
  leaderDinasour.Reset();
  curMenberCount = 0;
  if (auto* npc = GetComponent<NpcControl>()) npc->StopChangeDir();
}

engine::Routine DinasourGroup::IEAddNpcDinasour() {
  engine::Random& random = gameObject().engine().random();
  while (true) {
    co_await engine::WaitSeconds(random.Range(kReinforcementMinSeconds, kReinforcementMaxSecondsExclusive));
    const MemberDinasour* leaderBody = leaderDinasour.Get();
    if (isPlayer || isDead || !leaderBody) co_return;
    const engine::Transform& leader = leaderBody->transform();
    // Steering turns only the models, so this is the leader body's fixed forward axis.
    MemberDinasour* body =
        AddDinasour(leader.Position() - kReinforcementBehind * leader.Forward(), moveDirection, true);
    // AddDinasour has already started the body, so a reinforcement of a hidden herd is switched
    // off here to match the others.
    if (body) body->gameObject().SetActive(isShow);
  }
}

void DinasourGroup::SetBodiesShown(bool shown) {
  for (const auto& body : dinasourList) {
    MemberDinasour* b = body.Get();
    if (!b) continue;
    b->gameObject().SetActive(shown);
    if (DinasourAnimatorManager* anim = b->animator.Get(); shown && anim) anim->Move();
  }
}

// Ends for good once either leader is gone, and isShow then keeps its last value; the next
// StartMove starts it afresh.
engine::Routine DinasourGroup::IECheckAndHide() {
  while (true) {
    co_await engine::WaitSeconds(kHideCheckSeconds);
    const MemberDinasour* leader = leaderDinasour.Get();
    if (isPlayer || isDead || !leader) co_return;
    const PlayerControl* control = PlayerControl::Instance();
    const DinasourGroup* player = control ? control->dinasourGrup.Get() : nullptr;
    const MemberDinasour* playerLeader = player ? player->leaderDinasour.Get() : nullptr;
    if (!playerLeader) co_return;
    const glm::vec3 between = leader->transform().Position() - playerLeader->transform().Position();
    // Squares are compared, which spares a square root. An offset of (120, 0, 160) gives 14400 +
    // 25600 = 40000, exactly 200 units, and still counts as shown.
    isShow = glm::dot(between, between) <= kShowDistanceSquared;
    SetBodiesShown(isShow);
  }
}

// Each of the ten goes through AddDinasour and so obeys the cap. With 96 bodies, a cap of 100 and
// enough in the pool, five bodies appear and the size still grows by ten.
void DinasourGroup::ADAddCount() {
  const MemberDinasour* leader = leaderDinasour.Get();
  if (!leader) {
    engine::Log::Warning("herd " + gameObject().name + " has no leader to gather the ad bonus round");
    return;
  }
  engine::Random& random = gameObject().engine().random();
  for (int i = 0; i < kAdBonusCount; ++i) {
    const float x = random.Range(-kAdBonusSpread, kAdBonusSpread);
    const float z = random.Range(-kAdBonusSpread, kAdBonusSpread);
    AddDinasour(leader->transform().Position() + glm::vec3(x, 0.0f, z), moveDirection, false);
  }
}
