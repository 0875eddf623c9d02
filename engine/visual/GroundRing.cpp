/*
 * Registers a ring in the engine's Visuals while it is enabled; without a Visuals it stays
 * unlisted.
 */
#include "engine/visual/GroundRing.h"

#include "engine/core/Engine.h"
#include "engine/visual/Visuals.h"

namespace engine {

GroundRing::~GroundRing() { Unlist(); }

void GroundRing::OnEnable() {
  if (auto* visuals = gameObject().engine().Find<Visuals>()) Enlist(visuals->Rings());
}

void GroundRing::OnDisable() { Unlist(); }

}  // namespace engine
