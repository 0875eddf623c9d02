#pragma once
// What the scene asks to have drawn, kept apart from the drawing: components that name a model, a block
// or a ring register here while enabled, and the renderer (engine/render) reads the lists. No GL here,
// so headless builds carry the scene's looks without a graphics library.
// Depends on: core, animation.
#include "engine/visual/DrawList.h"

namespace engine {

class BlockRenderer;
class GroundRing;
class ModelRenderer;

/// One engine's lists of what its scene asks to have drawn.
class Visuals {
 public:
  DrawList<ModelRenderer>& Models() { return models_; }
  const DrawList<ModelRenderer>& Models() const { return models_; }
  DrawList<BlockRenderer>& Blocks() { return blocks_; }
  const DrawList<BlockRenderer>& Blocks() const { return blocks_; }
  DrawList<GroundRing>& Rings() { return rings_; }
  const DrawList<GroundRing>& Rings() const { return rings_; }

 private:
  DrawList<ModelRenderer> models_;
  DrawList<BlockRenderer> blocks_;
  DrawList<GroundRing> rings_;
};

}  // namespace engine
