/*
 * Keeps the layer names in a fixed table of 32, where an empty string means the layer has no name.
 */
#include "engine/core/Layers.h"

namespace engine {

Layers::Layers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

int Layers::NameToLayer(std::string_view name) const {
  for (int i = 0; i < kCount; ++i) {
    // Without the empty check, an empty name would match the first unnamed layer, initially 3.
    if (!names_[static_cast<size_t>(i)].empty() && names_[static_cast<size_t>(i)] == name) return i;
  }
  return -1;
}

std::string Layers::LayerToName(int layer) const {
  return layer >= 0 && layer < kCount ? names_[static_cast<size_t>(layer)] : std::string();
}

void Layers::Define(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) names_[static_cast<size_t>(layer)] = std::move(name);
}

}  // namespace engine
