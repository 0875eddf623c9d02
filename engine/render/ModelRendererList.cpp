/*
 * Each renderer stores its own slot, so removal fills the gap with the last item instead of
 * searching.
 */
#include "engine/render/ModelRendererList.h"

#include "engine/render/ModelRenderer.h"

namespace engine {

void ModelRendererList::Add(ModelRenderer& renderer) {
  renderer.listIndex_ = static_cast<int>(items_.size());
  renderer.list_ = this;
  items_.push_back(&renderer);
}

void ModelRendererList::Remove(ModelRenderer& renderer) {
  const int index = renderer.listIndex_;
  if (renderer.list_ != this || index < 0) return;
  items_[index] = items_.back();
  // When the last item itself is removed this rewrites its own index, so the reset below must
  // follow.
  items_[index]->listIndex_ = index;
  items_.pop_back();
  renderer.listIndex_ = -1;
  renderer.list_ = nullptr;
}

}  // namespace engine
