/*
 * Loads the game's main scene and brings it to a chosen load for the benchmarks. The constructor
 * adjusts the physics, spaces the herds on a circle, fills them, starts the match and tops up the
 * wanderers. The order matters: herds are moved and filled before StartGame, and hiding is stopped
 * after it. The later calls work on the same engine, partly through the game's singletons.
 */
#include "ArenaLoad.h"

#include <unistd.h>

#include "GameComponents.h"
#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/MissionCheckMgr.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/StandardEngine.h"

namespace bench {
namespace {
// Close enough to the player's herd that no rival herd is hidden as far away.
constexpr float kGatherRadius = 70.0f;
}  // namespace

ArenaLoad::ArenaLoad(const ArenaLoadOptions& options) {
  // The process id keeps benchmarks that run side by side out of each other's data.
  dataDir_ = std::filesystem::temp_directory_path() / ("dinoherd-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataDir_);
  engine::EngineOptions engineOptions;
  engineOptions.seed = options.seed;
  engineOptions.paths.dataDir = dataDir_;
  engineOptions.paths.assetsDir = DINO_ASSETS_DIR;
  engine_ = engine::CreateStandardEngine(std::move(engineOptions));
  RegisterGameComponents(*engine_);
  engine_->Get<::engine::SceneManager>().LoadScene("MainScene");
  if (options.physics) {
    auto& physics = engine_->Get<engine::PhysicsWorld>();
    // The callback edits a copy of the scene's settings, so fields it leaves alone keep the
    // scene's values.
    engine::PhysicsSettings settings = physics.Settings();
    options.physics(settings);
    physics.Configure(settings);
  }
  MissionCheckMgr::Instance()->Init();
  GameControl* control = engine_->FindObjectOfType<GameControl>();
  control->groupCount = options.herds;
  engine_->RunFrame();
  GatherHerds();
  FillHerds(options.bodiesPerHerd);
  GameControl::Instance()->StartGame();
  if (!options.hideFarHerds) {
    for (const auto& ref : GameControl::Instance()->groupList) {
      if (DinasourGroup* group = ref.Get()) group->StopRoutine("IECheckAndHide");
    }
  }
  TopUpWanderers(options.wanderers);
  engine_->RunFrames(10);
}

ArenaLoad::~ArenaLoad() {
  // The engine goes first, so it is gone when its data directory is deleted; the error code keeps
  // a failed delete from throwing out of the destructor.
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void ArenaLoad::GatherHerds() {
  GameControl* control = GameControl::Instance();
  engine::Transform* points = control->groupPointContainer.Get();
  for (int i = 0; i < points->ChildCount(); ++i) {
    // Spaces the points evenly: of 4, point 0 lands at (0, 0, 70) and point 1, a quarter turn on,
    // at (70, 0, 0).
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(points->ChildCount());
    points->GetChild(i)->SetPosition({kGatherRadius * std::sin(angle), 0.0f, kGatherRadius * std::cos(angle)});
  }
  control->GameEndReset();
}

void ArenaLoad::FillHerds(int bodiesPerHerd) {
  engine::Random& random = engine_->random();
  for (const auto& ref : GameControl::Instance()->groupList) {
    DinasourGroup* group = ref.Get();
    while (group && group->GetGroupCount() < bodiesPerHerd) {
      const glm::vec3 around(random.Range(-20.0f, 20.0f), 0.0f, random.Range(-20.0f, 20.0f));
      // A refused dinosaur ends the fill, leaving the herd below the count, since trying again
      // might never end.
      if (!group->AddDinasour(group->initPos + around, group->moveDirection, false)) break;
    }
  }
}

void ArenaLoad::TopUpWanderers(int count) {
  WanderDinasourGenerator* generator = WanderDinasourGenerator::Instance();
  while (WandererCount() < count) generator->GenerateDinasour();
}

int ArenaLoad::WandererCount() const {
  return static_cast<int>(WanderDinasourGenerator::Instance()->dinasourList.size());
}

int ArenaLoad::ActiveBodies() { return engine_->Get<::engine::PhysicsWorld>().BodyCount(); }

// Empty references are skipped, so an index here can differ from the one in groupList.
std::vector<glm::vec3> ArenaLoad::HerdHeadings() const {
  std::vector<glm::vec3> headings;
  for (const auto& ref : GameControl::Instance()->groupList) {
    if (const DinasourGroup* group = ref.Get()) headings.push_back(group->moveDirection);
  }
  return headings;
}

}  // namespace bench
