/*
 * Runs a match from preparation to clean-up. Start finds the pool and prepares the first match;
 * StartGame sets herds, rival steering and the wanderer generator going; ReportEnd handles each
 * elimination and decides whether the match is over. GameEndReset returns all herds to the pool
 * and prepares the next match. The herds live in groupList throughout, dead ones included, and
 * matchRunning makes the end listeners fire once per started match.
 */
#include "arena/GameControl.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "arena/CameraFollow.h"
#include "arena/DinasourGroup.h"
#include "arena/DirectionInput.h"
#include "arena/NpcControl.h"
#include "arena/PlayerControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/AINameData.h"
#include "data/MissionCheckMgr.h"
#include "data/PlayerData.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/pool/ObjectPool.h"
#include "ui/DeadPanel.h"
#include "ui/GamePanel.h"
#include "ui/UIManager.h"

namespace {
constexpr const char* kGroupTemplate = "DinasourGroup";
}  // namespace

std::optional<float> GameControl::MoveSpeedInEffect() const {
  if (groupMoveSpeed) return groupMoveSpeed;
  // The template is only parsed JSON here, not yet checked by the object loader.
  const auto doc = gameObject().engine().Get<engine::Resources>().LoadTemplateIfPresent("Prefabs/DinasourGroup");
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto components = doc->find("components");
  if (components == doc->end() || !components->is_array()) return std::nullopt;
  for (const nlohmann::json& component : *components) {
    if (!component.is_object()) continue;
    const auto type = component.find("type");
    // A component whose type is not a string simply compares unequal. The first DinasourGroup
    // entry decides: if it has no usable speed, the search ends with none.
    if (type == component.end() || *type != "DinasourGroup") continue;
    const auto speed = component.find("moveSpeed");
    if (speed == component.end() || !speed->is_number()) return std::nullopt;
    const double value = speed->get<double>();
    // A JSON number is read as a double and may not fit a float: 1e39 is finite yet beyond
    // FLT_MAX, so it is refused before the cast.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(value);
  }
  return std::nullopt;
}

void GameControl::Awake() { instance = this; }

void GameControl::Start() {
  // Must come first, since ResetGame does nothing without the pool found here.
  Init();
  ResetGame();
}

void GameControl::Init() {
  pool = ArenaPool::Find(gameObject().engine());
  if (!pool) {
    engine::Log::Error(std::string("GameControl finds no pool ") + ArenaPool::kName + "; no match can be prepared");
  }
  if (DirectionInput* input = DirectionInput::Instance()) {
    input->Init();
  } else {
    engine::Log::Warning("GameControl finds no DirectionInput in the scene; the player cannot steer");
  }
}

// Appends to groupList, so an earlier match must have been recycled. If a herd cannot be taken, it
// stops there, keeping the herds already made and leaving the camera as it is.
void GameControl::ResetGame() {
  if (!pool) return;
  const int playerSkinId = PlayerData::Instance()->CurUseSkinId();
  int lastRivalModel = 0;
  for (int slot = 0; slot < groupCount; ++slot) {
    DinasourGroup* group = TakeGroup(slot);
    if (!group) return;
    if (slot == 0) {
      SetUpPlayer(*group, playerSkinId);
    } else {
      int model = lastRivalModel + 1;
      // Rivals take model ids counting up from 1 and pass over the player's. With skin 2 and three
      // rivals they get 1, 3 and 4.
      if (model == playerSkinId) model = lastRivalModel + 2;
      lastRivalModel = model;
      SetUpRival(*group, model);
    }
    groupList.emplace_back(group);
  }
  if (CameraFollow* camera = CameraFollow::Instance()) {
    camera->Init();
    camera->StartFollow();
  }
}

DinasourGroup* GameControl::TakeGroup(int slot) {
  engine::ObjectPool* herds = pool.Get();
  if (!herds) return nullptr;
  engine::GameObject* container = herds->Take(kGroupTemplate);
  if (!container) return nullptr;  // the pool has written why
  auto* group = container->GetComponent<DinasourGroup>();
  if (!group) {
    engine::Log::Error(std::string("template ") + kGroupTemplate + " carries no DinasourGroup");
    herds->Return(*container);
    return nullptr;
  }
  // Bodies are placed by local position, so the container stands at the world origin.
  container->transform().SetParent(&transform(), true);
  container->transform().SetPosition(glm::vec3(0.0f));
  group->groupId = slot;
  // A pooled herd may still hold the start point of an earlier match, so it is reset before the
  // slot's own point is looked up.
  group->initPos = glm::vec3(0.0f);
  const engine::Transform* points = groupPointContainer.Get();
  if (points && slot < points->ChildCount()) {
    group->initPos = points->GetChild(slot)->Position();
  } else {
    engine::Log::Warning("no start point for herd slot " + std::to_string(slot) + "; it starts at the origin");
  }
  // The mark of an elimination in an earlier match would otherwise end the herd's routines after
  // their first wait.
  group->isDead = false;
  if (groupMoveSpeed) group->moveSpeed = *groupMoveSpeed;
  return group;
}

void GameControl::SetUpPlayer(DinasourGroup& group, int skinId) {
  // One member besides the leader, so the player's herd starts at size 2. These fields are filled
  // in before the steering component is added and initialised.
  group.initMenberCount = 1;
  group.modelId = skinId;
  group.nickName = PlayerData::Instance()->NickName().value_or("");
  group.isPlayer = true;
  selfGroup = &group;
  group.gameObject().AddComponent<PlayerControl>()->Init();
}

void GameControl::SetUpRival(DinasourGroup& group, int modelId) {
  // initMenberCount stays as the herd template has it.
  group.modelId = modelId;
  group.nickName = AINameData::Instance()->GetRandomName();
  group.isPlayer = false;
  auto* npc = group.gameObject().AddComponent<NpcControl>();
  npc->Init();
  npcControlList.emplace_back(npc);
}

void GameControl::StartGame() {
  deadCount = 0;
  WanderDinasourGenerator::Instance()->StartGenerate();
  for (const auto& group : groupList) {
    if (DinasourGroup* g = group.Get()) g->StartMove();
  }
  for (const auto& npc : npcControlList) {
    if (NpcControl* n = npc.Get()) n->StartChangeDir();
  }
  matchRunning = true;
  // Called last, so the listeners find the herds moving and MatchRunning true.
  CallAll(matchStartListeners);
}

void GameControl::StopGame() {
  for (const auto& group : groupList) {
    if (DinasourGroup* g = group.Get()) g->StopMove();
  }
  for (const auto& npc : npcControlList) {
    if (NpcControl* n = npc.Get()) n->StopChangeDir();
  }
  if (CameraFollow* camera = CameraFollow::Instance()) camera->StopFollow();
  WanderDinasourGenerator::Instance()->StopGenerate();
  NotifyMatchEnd();
}

// Herd 0 is the player's, so killerId 0 is a kill by the player and beKillGroupId 0 is the
// player's defeat. An unknown victim changes nothing.
void GameControl::ReportEnd(int beKillGroupId, int killerId) {
  engine::Log::Info("ReportEnd " + std::to_string(beKillGroupId));
  DinasourGroup* killed = GetGroupByGroupId(beKillGroupId);
  if (!killed) {
    engine::Log::Warning("ReportEnd names herd " + std::to_string(beKillGroupId) + ", which is not in the match");
    return;
  }
  // The herd stays in groupList, so the total used below does not shrink; its reinforcement and
  // hiding routines end when they next wake.
  killed->isDead = true;
  deadCount += 1;
  GamePanel* hud = GamePanel::Instance.Get();
  UIManager* ui = UIManager::Find();
  if (killerId == 0) {
    if (hud) {
      hud->ShowTips("成功消灭一个对手\n" + killed->nickName);
      hud->AddKillCount();
    }
    // With three herds, two eliminations win the match. Rivals killed by each other count too, but
    // the test runs on the player's kills, as the last rival can fall to no one else.
    if (deadCount >= static_cast<int>(groupList.size()) - 1) {
      StopGame();
      if (ui) {
        ui->HidePanel();
        ui->ShowPanel(PanelType::GameEndPanel);
      }
      if (hud) hud->isDownTime = false;
    }
    MissionCheckMgr::Instance()->CheckAddMission(MissionType::Kill, 1);
  }
  if (beKillGroupId == 0) {
    const DinasourGroup* killer = GetGroupByGroupId(killerId);
    if (ui) ui->HidePanel();
    if (DeadPanel* dead = DeadPanel::Instance.Get()) dead->SetData(killer ? killer->nickName : "");
    if (ui) ui->ShowPanel(PanelType::DeadPanel);
    // On defeat the camera stops following, but StopGame is not called, so the remaining herds
    // keep moving behind the panel.
    if (CameraFollow* camera = CameraFollow::Instance()) camera->StopFollow();
    if (hud) hud->isDownTime = false;
    NotifyMatchEnd();
  }
}

void GameControl::NotifyMatchEnd() {
  if (!matchRunning) return;
  // Lowered before the listeners run, so a listener that calls StopGame, or a StopGame after the
  // player's defeat, does not announce the end twice.
  matchRunning = false;
  CallAll(matchEndListeners);
}

void GameControl::CallAll(const std::vector<std::function<void()>>& listeners) {
  // A copy, so that a listener may add listeners.
  const std::vector<std::function<void()>> snapshot = listeners;  // NOLINT(performance-unnecessary-copy-initialization)
  // Adding to the member list could move its storage during the walk. A listener added now is
  // first called at the next event.
  for (const auto& listener : snapshot) listener();
}

void GameControl::GameEndReset() {
  // Recycling comes first: it empties groupList and gives the pool back the containers and bodies
  // that ResetGame takes.
  RecycleGruop();
  ResetGame();
  WanderDinasourGenerator::Instance()->StopGenerate();
}

// Every preparation adds new steering, so a container returned with its old component would carry
// two the next time it is used.
void GameControl::DestroySteering(engine::GameObject& container) {
  if (auto* player = container.GetComponent<PlayerControl>()) container.engine().Destroy(*player);
  if (auto* npc = container.GetComponent<NpcControl>()) container.engine().Destroy(*npc);
}

void GameControl::RecycleGruop() {
  engine::ObjectPool* herds = pool.Get();
  for (const auto& ref : groupList) {
    DinasourGroup* group = ref.Get();
    if (!group) continue;
    group->StopMove();
    // Bodies go back before their container, so it enters the pool empty. This also precedes
    // DestroySteering, because RecycleAll still stops the rival's NpcControl.
    group->RecycleAll();
    engine::GameObject& container = group->gameObject();
    DestroySteering(container);
    // Without a pool the container stays under this object, stripped of bodies and steering, and
    // is dropped from the list all the same.
    if (!herds) continue;
    container.transform().SetParent(&herds->transform(), true);
    herds->Return(container);
  }
  groupList.clear();
  npcControlList.clear();
}

DinasourGroup* GameControl::GetGroupByGroupId(int id) const {
  for (const auto& ref : groupList) {
    DinasourGroup* group = ref.Get();
    if (group && group->groupId == id) return group;
  }
  return nullptr;
}
