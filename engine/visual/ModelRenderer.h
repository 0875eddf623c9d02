#pragma once
#include <glm/glm.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/visual/DrawList.h"

namespace engine {

/// Marks an object as drawn with one of the renderer's procedural models, in two colours.
class ModelRenderer : public Component, public DrawListEntry<ModelRenderer> {
 public:
  /// Which built-in model; unknown ids draw as the plain model 0.
  int shapeId = 0;
  glm::vec3 bodyColor{0.8f, 0.7f, 0.5f};
  glm::vec3 accentColor{0.5f, 0.4f, 0.3f};
  /// Where the model's feet stand, in the object's units up from its origin: a body whose collider
  /// reaches below its origin stands its model there, on the ground.
  float feet = 0.0f;

  ~ModelRenderer() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// True while the object's Animator plays "Move".
  bool Walking() const;
  /// Game time at which the animator's current state began; 0 without an animator.
  double StateStartTime() const;

 private:
  Ref<Animator> animator_;
};

}  // namespace engine
