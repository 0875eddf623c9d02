#pragma once
#include <vector>

namespace engine {

class ModelRenderer;

/// The enabled model renderers of one engine; the renderer walks it once per frame.
class ModelRendererList {
 public:
  /// Adds in constant time.
  void Add(ModelRenderer& renderer);
  /// Removes in constant time; the order of the others may change.
  void Remove(ModelRenderer& renderer);
  const std::vector<ModelRenderer*>& Enabled() const { return items_; }

 private:
  std::vector<ModelRenderer*> items_;
};

}  // namespace engine
