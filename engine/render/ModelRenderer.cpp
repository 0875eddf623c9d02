/*
 * Puts the component on its engine's ModelRendererList while it is enabled and takes it off when
 * disabled or destroyed, so the list keeps no dangling pointer.
 */
#include "engine/render/ModelRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/ModelRendererList.h"

namespace engine {

ModelRenderer::~ModelRenderer() { Unlist(); }

void ModelRenderer::Awake() { animator_ = gameObject().GetComponent<Animator>(); }

void ModelRenderer::OnEnable() {
  // A second entry would break removal, since a renderer remembers only one slot.
  if (list_) return;
  if (auto* list = gameObject().engine().Find<ModelRendererList>()) list->Add(*this);
}

void ModelRenderer::OnDisable() { Unlist(); }

void ModelRenderer::Unlist() {
  if (list_) list_->Remove(*this);
}

bool ModelRenderer::Walking() const {
  const Animator* animator = animator_.Get();
  return animator && animator->CurrentState() == "Move";
}

double ModelRenderer::StateStartTime() const {
  const Animator* animator = animator_.Get();
  return animator ? animator->StateStartTime() : 0.0;
}

}  // namespace engine
