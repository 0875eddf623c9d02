#pragma once
// The 3D scene drawn with OpenGL 3.3 core: a lit checkered ground, static box colliders as chunky blocks,
// and every enabled ModelRenderer as an instanced procedural low-poly model with a blob shadow.
// Depends on: core, camera (the view), animation (walk or stand), physics (static boxes), log.
// The UI draws after this module by adding its own Stage::Render handler once the renderer's is in place.
#include <glm/glm.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"

namespace engine {

class ModelRendererList;

/// Marks an object as drawn with one of the renderer's procedural models, in two colours.
class ModelRenderer : public Component {
 public:
  /// Which built-in model; unknown ids draw as the plain model 0.
  int shapeId = 0;
  glm::vec3 bodyColor{0.8f, 0.7f, 0.5f};
  glm::vec3 accentColor{0.5f, 0.4f, 0.3f};

  ~ModelRenderer() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// True while the object's Animator plays "Move".
  bool Walking() const;
  /// Game time at which the animator's current state began; 0 without an animator.
  double StateStartTime() const;

 private:
  friend class ModelRendererList;
  void Unlist();

  Ref<Animator> animator_;
  ModelRendererList* list_ = nullptr;
  int listIndex_ = -1;
};

}  // namespace engine
