#pragma once
#include <glm/glm.hpp>

#include <vector>

namespace engine {

/// One vertex of a procedural model. Legs swing about their hip in the vertex shader.
struct ShapeVertex {
  glm::vec3 position;
  glm::vec3 normal;
  float colorSlot;  // 0 body, 1 accent, 2 dark (eyes, claws)
  float limb;       // 0 rigid, 1 and 2 legs swinging in opposite phase
  glm::vec2 hip;    // the swing pivot's height and depth
};

/// Procedural low-poly dinosaurs: facing +z, standing on y = 0, about 2 wide and 5 long.
class DinoShapes {
 public:
  /// Model ids 1 to kCount - 1 each have their own silhouette; 0 is the plain one.
  static constexpr int kCount = 11;
  /// The triangles of a model; an id out of range gives model 0.
  static std::vector<ShapeVertex> Build(int shapeId);
};

}  // namespace engine
