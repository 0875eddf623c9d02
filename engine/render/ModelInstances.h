#pragma once
#include <glm/glm.hpp>

#include <array>
#include <vector>

#include "engine/render/SceneView.h"
#include "engine/render/StaticBlocks.h"
#include "engine/shapes/DinoShapes.h"

namespace engine {

class Visuals;

/// The frame's bodies as the renderer uploads them: per model and detail, those the camera may see,
/// with a blob shadow under each and the rings on the ground. Built each frame with no allocation once
/// the lists have grown to the herds' size. A model reaches a little past its body's collider, so a
/// body pressed against a block is drawn that little away from it: never inside the block.
class ModelInstances {
 public:
  struct Model {
    glm::mat4 model;
    glm::vec3 body;
    glm::vec3 accent;
    glm::vec3 pose;  // the legs' swing as cosine and sine, and the body's rise
  };
  struct Mark {
    glm::vec4 placeAndRadius;  // x, z, radius, unused
    glm::vec4 color;           // rgb, strength
  };
  /// Bodies drawn smaller than this on screen (the radius of their bounds, in pixels) take the far shape,
  /// and smaller than the tiny limit (about a dozen pixels wide) the tiny one.
  static constexpr float kFarBelowPixels = 26.0f;
  static constexpr float kTinyBelowPixels = 20.0f;
  /// The cut for a body whose bounds cover this radius on screen, in pixels.
  static Detail CutFor(float pixels) {
    return pixels < kTinyBelowPixels ? Detail::Tiny : pixels < kFarBelowPixels ? Detail::Far : Detail::Near;
  }

  ModelInstances();
  void Collect(const Visuals& visuals, const std::vector<StaticBlocks::Instance>& blocks, const SceneView& view,
               double now);
  const std::vector<Model>& Models(int shapeId, Detail detail) const {
    return models_[static_cast<size_t>(detail)][static_cast<size_t>(shapeId)];
  }
  const std::vector<Mark>& Shadows() const { return shadows_; }
  const std::vector<Mark>& Rings() const { return rings_; }

 private:
  /// How far a model reaches from its axis ahead, behind and to the side, in model units.
  struct Reach {
    float ahead, behind, side;
  };
  /// Where the feet are drawn so that the model stays out of every block.
  glm::vec3 OutOfBlocks(glm::vec3 feet, glm::vec3 forward, const Reach& reach, float scale,
                        const std::vector<StaticBlocks::Instance>& blocks) const;

  std::array<Reach, DinoShapes::kCount> reach_;
  std::array<std::array<std::vector<Model>, DinoShapes::kCount>, kDetailCount> models_;
  std::vector<Mark> shadows_;
  std::vector<Mark> rings_;
};

}  // namespace engine
