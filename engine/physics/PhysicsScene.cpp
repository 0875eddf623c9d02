/*
 * Turns a scene's physics fields into world settings as the object wakes. Bad values are logged
 * and replaced, so the world is configured on every path.
 */
#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void PhysicsScene::Awake() {
  PhysicsWorld& world = Physics(*this);
  // Starting from the world's present settings keeps those this component has no field for, such
  // as gravity.
  PhysicsSettings settings = world.Settings();
  settings.flatArena = flatArena;
  settings.groundHeight = groundHeight;
  if (broadphase == "SweepAndPrune") {
    settings.broadphase = Broadphase::SweepAndPrune;
  } else if (broadphase == "DynamicTree") {
    settings.broadphase = Broadphase::DynamicTree;
  } else {
    Log::Error("physics settings on " + gameObject().name + ": unknown broadphase \"" + broadphase +
               "\" (DynamicTree or SweepAndPrune); keeping the dynamic tree");
    settings.broadphase = Broadphase::DynamicTree;
  }
  // The comparison is strict on each axis, so bounds equal on just one, say 5 and 5, fall back to
  // the tree.
  if (settings.broadphase == Broadphase::SweepAndPrune && !glm::all(glm::lessThan(worldMin, worldMax))) {
    Log::Error("physics settings on " + gameObject().name +
               ": worldMin must be below worldMax on every axis; keeping the dynamic tree");
    settings.broadphase = Broadphase::DynamicTree;
  }
  settings.worldMin = worldMin;
  settings.worldMax = worldMax;
  if (solverIterations >= 1) {
    settings.solverIterations = solverIterations;
  } else {
    Log::Error("physics settings on " + gameObject().name + ": solverIterations must be 1 or more; keeping " +
               std::to_string(settings.solverIterations));
  }
  // Configure rebuilds the Bullet world, so it comes once, after all fields are settled.
  world.Configure(settings);
}

}  // namespace engine
