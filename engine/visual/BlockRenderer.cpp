/*
 * Keeps the component in the block list of Visuals while enabled; without that service, enabling
 * lists nothing.
 */
#include "engine/visual/BlockRenderer.h"

#include "engine/core/Engine.h"
#include "engine/visual/Visuals.h"

namespace engine {

BlockRenderer::~BlockRenderer() { Unlist(); }

void BlockRenderer::OnEnable() {
  if (auto* visuals = gameObject().engine().Find<Visuals>()) Enlist(visuals->Blocks());
}

void BlockRenderer::OnDisable() { Unlist(); }

}  // namespace engine
