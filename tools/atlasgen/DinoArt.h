#pragma once
#include "atlasgen/SpriteArt.h"

namespace atlasgen {

/// The herd icon "kl-<slot>": a round little dinosaur in that slot's colour.
SpriteArt HerdIcon(int slot, Rgba colour);

/// The skin picture of one model (ids 1 to 10 of the model table), in its body and accent colours,
/// each with the silhouette of its 3D model (long neck, plates, horns, sail, crest...).
SpriteArt SkinPicture(int modelId);

/// How many skin pictures there are.
constexpr int kSkinCount = 10;

}  // namespace atlasgen
