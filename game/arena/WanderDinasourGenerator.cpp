/*
 * Two endless loops keep wanderers around the player's leader: one spawns from the pool, the other
 * sends distant ones back. Both work on dinasourList, which holds a wanderer from its spawn until
 * Recycle, the way out for those too far away and for those a herd takes in. Init has to find the
 * pool before a spawn can succeed. StartGenerate and StopGenerate act on the listed wanderers as
 * well as on the loops.
 */
#include "arena/WanderDinasourGenerator.h"

#include <algorithm>

#include "arena/DinasourGroup.h"
#include "arena/MemberDinasour.h"
#include "arena/PlayerControl.h"
#include "arena/WanderDiansour.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/pool/ObjectPool.h"

namespace {
constexpr const char* kTemplateName = "WanderDinasour";
constexpr const char* kGenerateRoutine = "IEGenerate";
constexpr const char* kRecycleRoutine = "IECheckAndRecycle";
// Spawn points within 80 units of the player's leader are too near; wanderers beyond 200 units go.
constexpr float kMinSpawnDistanceSquared = 80.0f * 80.0f;
constexpr float kRecycleDistanceSquared = 200.0f * 200.0f;
constexpr double kRecycleCheckSeconds = 5.0;

float DistanceSquared(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d);
}

// The player's leader, or null before the first match or once the player's herd is eliminated.
const MemberDinasour* PlayerLeader() {
  const PlayerControl* player = PlayerControl::Instance();
  const DinasourGroup* herd = player ? player->dinasourGrup.Get() : nullptr;
  return herd ? herd->leaderDinasour.Get() : nullptr;
}
}  // namespace

void WanderDinasourGenerator::Start() { Init(); }

void WanderDinasourGenerator::Init() {
  pool = ArenaPool::Find(gameObject().engine());
  if (!pool) engine::Log::Error("WanderDinasourGenerator finds no pool DinasourPool; no wanderer will spawn");
  if (!pointContainer)
    engine::Log::Warning("WanderDinasourGenerator has no pointContainer; wanderers spawn at the origin");
}

void WanderDinasourGenerator::StartGenerate() {
  StartRoutine(kGenerateRoutine, IEGenerate());
  StartRoutine(kRecycleRoutine, IECheckAndRecycle());
  // Wanderers left standing by an earlier StopGenerate are still listed and need to be set moving
  // again.
  for (const auto& dinasour : dinasourList) {
    if (WanderDiansour* w = dinasour.Get()) w->StartMove();
  }
}

void WanderDinasourGenerator::StopGenerate() {
  StopRoutine(kGenerateRoutine);
  StopRoutine(kRecycleRoutine);
  for (const auto& dinasour : dinasourList) {
    if (WanderDiansour* w = dinasour.Get()) w->StopMove();
  }
}

engine::Routine WanderDinasourGenerator::IEGenerate() {
  while (true) {
    GenerateDinasour();
    co_await engine::WaitSeconds(intervalTime);
  }
}

engine::Routine WanderDinasourGenerator::IECheckAndRecycle() {
  while (true) {
    CheckAndRecycle();
    co_await engine::WaitSeconds(kRecycleCheckSeconds);
  }
}

void WanderDinasourGenerator::GenerateDinasour() {
  // The size is tested before the new wanderer is added: with a maximum of 50, a list of 50 still
  // passes and grows to 51.
  if (static_cast<int>(dinasourList.size()) > maxGenerateCount) return;
  engine::ObjectPool* wanderers = pool.Get();
  if (!wanderers) return;
  const glm::vec3 point = GetClosestPoint();
  engine::GameObject* obj = wanderers->Take(kTemplateName);
  if (!obj) return;  // the pool has logged why
  auto* dinasour = obj->GetComponent<WanderDiansour>();
  if (!dinasour) {
    engine::Log::Error("template WanderDinasour carries no WanderDiansour; the object goes back to the pool");
    // The object is not in dinasourList, so Recycle would refuse it; it goes back to the pool
    // directly.
    wanderers->Return(*obj);
    return;
  }
  obj->transform().SetPosition(point);
  dinasourList.emplace_back(dinasour);
  dinasour->StartMove();
}

glm::vec3 WanderDinasourGenerator::GetClosestPoint() const {
  const MemberDinasour* leader = PlayerLeader();
  const engine::Transform* points = pointContainer.Get();
  if (!leader || !points) return glm::vec3(0.0f);
  const glm::vec3 player = leader->transform().Position();
  const engine::Transform* closest = nullptr;
  float closestDistance = 0.0f;
  // With points 60, 90 and 150 units away, the first is skipped (3600 is not above 6400) and the
  // second wins with 8100 against 22500. A point at exactly 80 units is skipped too, and of two
  // equally near points the earlier child stays.
  for (const engine::Transform* point : points->Children()) {
    const float d = DistanceSquared(point->Position(), player);
    if (d <= kMinSpawnDistanceSquared) continue;
    if (!closest || d < closestDistance) {
      closest = point;
      closestDistance = d;
    }
  }
  return closest ? closest->Position() : glm::vec3(0.0f);
}

void WanderDinasourGenerator::CheckAndRecycle() {
  const MemberDinasour* leader = PlayerLeader();
  if (!leader) return;
  const glm::vec3 player = leader->transform().Position();
  // Recycle erases from dinasourList, which would invalidate the iterators of a loop running over
  // that list, so the walk goes over a copy.
  recycleWalk_.assign(dinasourList.begin(), dinasourList.end());
  for (const auto& dinasour : recycleWalk_) {
    WanderDiansour* w = dinasour.Get();
    if (w && DistanceSquared(w->transform().Position(), player) > kRecycleDistanceSquared) Recycle(w);
  }
  recycleWalk_.clear();
}

void WanderDinasourGenerator::Recycle(WanderDiansour* dinasour) {
  const auto it = std::find_if(dinasourList.begin(), dinasourList.end(),
                               [dinasour](const engine::Ref<WanderDiansour>& w) { return w.Get() == dinasour; });
  // The null test is not covered by the search: an entry whose object is gone can also yield null
  // and would match a null argument.
  if (!dinasour || it == dinasourList.end()) {
    // A second recycle would hand one object out twice from the pool.
    engine::Log::Warning("WanderDinasourGenerator: wanderer already recycled; ignored");
    return;
  }
  // Erasing the entry is what makes a repeated call for the same wanderer end at the warning
  // above. It happens even when there is no pool, and the wanderer is then only deactivated.
  dinasourList.erase(it);
  engine::GameObject& obj = dinasour->gameObject();
  obj.SetActive(false);
  if (engine::ObjectPool* wanderers = pool.Get()) {
    obj.transform().SetParent(&wanderers->transform());
    wanderers->Return(obj);
  }
}
