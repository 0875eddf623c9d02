#pragma once
// The flat arena both flat-arena test files build on: a 200-unit world on the broadphase under test.
#include "engine/physics/PhysicsWorld.h"

namespace test {

inline engine::PhysicsSettings FlatArenaSettings(engine::Broadphase broadphase) {
  engine::PhysicsSettings settings;
  settings.flatArena = true;
  settings.broadphase = broadphase;
  settings.worldMin = glm::vec3(-100.0f);
  settings.worldMax = glm::vec3(100.0f);
  return settings;
}

}  // namespace test
