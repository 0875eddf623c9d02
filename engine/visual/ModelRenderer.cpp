/*
 * Lists a model in the engine's Visuals while it is enabled, and answers its pose questions from
 * the Animator that Awake looks up.
 */
#include "engine/visual/ModelRenderer.h"

#include "engine/core/Engine.h"
#include "engine/visual/Visuals.h"

namespace engine {

ModelRenderer::~ModelRenderer() { Unlist(); }

void ModelRenderer::Awake() { animator_ = gameObject().GetComponent<Animator>(); }

void ModelRenderer::OnEnable() {
  if (auto* visuals = gameObject().engine().Find<Visuals>()) Enlist(visuals->Models());
}

void ModelRenderer::OnDisable() { Unlist(); }

bool ModelRenderer::Walking() const {
  // Without an Animator the model counts as not walking.
  const Animator* animator = animator_.Get();
  return animator && animator->CurrentState() == "Move";
}

double ModelRenderer::StateStartTime() const {
  const Animator* animator = animator_.Get();
  return animator ? animator->StateStartTime() : 0.0;
}

}  // namespace engine
