#pragma once
#include <vector>

#include "atlasgen/SpriteArt.h"

namespace atlasgen {

/// Every sprite of the game's UI atlas, in index order.
std::vector<SpriteArt> GameSprites();

}  // namespace atlasgen
