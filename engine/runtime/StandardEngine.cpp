/*
 * Builds an engine and moves one instance of each standard module into it, so the engine is handed
 * ownership of them all. The component registry goes in first and is filled at once, before any
 * other module is installed.
 */
#include "engine/runtime/StandardEngine.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/CameraList.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/pool/PoolManager.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/UISystem.h"
#include "engine/visual/Visuals.h"

namespace engine {

std::unique_ptr<Engine> CreateStandardEngine(EngineOptions options) {
  auto engine = std::make_unique<Engine>(std::move(options));
  InstallStandardModules(*engine);
  return engine;
}

void InstallStandardModules(Engine& engine) {
  // Install returns a reference to the module it was given, which lets the registry be filled in
  // the same statement.
  RegisterEngineComponents(engine.Install(std::make_unique<ComponentRegistry>()));
  engine.Install(std::make_unique<Resources>(engine.paths()));
  engine.Install(std::make_unique<CameraList>());
  engine.Install(std::make_unique<PoolManager>());
  // The engine is given the address of the installed world, not a second object, so the fixed step
  // runs on the same PhysicsWorld that was installed.
  engine.SetFixedStepHandler(&engine.Install(std::make_unique<PhysicsWorld>()));
  engine.Install(std::make_unique<SceneManager>(engine));
  engine.Install(std::make_unique<UISystem>(engine));
  engine.Install(std::make_unique<TweenService>(engine));
  engine.Install(std::make_unique<AudioSystem>(engine));
  engine.Install(std::make_unique<Visuals>());
}

}  // namespace engine
