#pragma once
#include "atlasgen/SpriteArt.h"

namespace atlasgen {

/// The herd icon "kl-<slot>": the plain 3D model in that slot's colour.
SpriteArt HerdIcon(int slot, Rgba colour);

/// The skin picture of one model (ids 1 to 10 of the model table): its 3D model in its body and
/// accent colours, painted from the front and a little above with the renderer's light.
SpriteArt SkinPicture(int modelId);

/// How many skin pictures there are.
constexpr int kSkinCount = 10;

}  // namespace atlasgen
