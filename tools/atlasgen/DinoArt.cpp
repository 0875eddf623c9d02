/*
 * Turns model numbers and colours into named 128x128 sprites by way of PaintModel. Herd icons
 * share one shape and take their colour from the caller, while skin pictures take name and colours
 * from a fixed table. Neither kind has a stretch border.
 */
#include "atlasgen/DinoArt.h"

#include <array>
#include <string>

#include "atlasgen/ModelPainter.h"

namespace atlasgen {
namespace {

constexpr int kSize = 128;
// The plain model: the shape every herd icon shows, in the herd's colour.
constexpr int kHerdShape = 0;

// One row of the skin table: the name the sprite gets on the sheet and the two colours it is
// painted with.
struct Model {
  const char* sprite;
  Rgba body;
  Rgba accent;
};

// Body and accent colours of the Dino_* templates, in model table order.
const std::array<Model, kSkinCount>& Models() {
  static const std::array<Model, kSkinCount> kModels{{
      {"Skin_Raptor", {0.93f, 0.55f, 0.2f, 1}, {0.55f, 0.25f, 0.1f, 1}},
      {"Skin_Trex", {0.72f, 0.22f, 0.18f, 1}, {0.95f, 0.8f, 0.55f, 1}},
      {"Skin_Stego", {0.2f, 0.55f, 0.62f, 1}, {0.95f, 0.45f, 0.25f, 1}},
      {"Skin_Tricera", {0.55f, 0.35f, 0.72f, 1}, {0.98f, 0.85f, 0.35f, 1}},
      {"Skin_Bronto", {0.25f, 0.4f, 0.85f, 1}, {0.75f, 0.85f, 1.0f, 1}},
      {"Skin_Ankylo", {0.6f, 0.45f, 0.3f, 1}, {0.3f, 0.22f, 0.15f, 1}},
      {"Skin_Ptera", {0.95f, 0.5f, 0.7f, 1}, {0.6f, 0.2f, 0.45f, 1}},
      {"Skin_Spino", {0.45f, 0.18f, 0.35f, 1}, {0.98f, 0.35f, 0.3f, 1}},
      {"Skin_Pachy", {0.35f, 0.8f, 0.9f, 1}, {0.15f, 0.35f, 0.65f, 1}},
      {"Skin_Para", {0.95f, 0.85f, 0.25f, 1}, {0.85f, 0.25f, 0.55f, 1}},
  }};
  return kModels;
}

}  // namespace

SpriteArt HerdIcon(int slot, Rgba colour) {
  // The accent is derived from the slot's own colour, so any colour works without a table row.
  return {"kl-" + std::to_string(slot), PaintModel(kHerdShape, colour, Shade(colour, 0.78f), kSize), 0};
}

SpriteArt SkinPicture(int modelId) {
  // Ids start at 1 and the array at 0, so id 2 reads the second row, Skin_Trex. The id must lie in
  // 1 to kSkinCount; nothing checks it here.
  const Model& m = Models()[static_cast<size_t>(modelId - 1)];
  return {m.sprite, PaintModel(modelId, m.body, m.accent, kSize), 0};
}

}  // namespace atlasgen
