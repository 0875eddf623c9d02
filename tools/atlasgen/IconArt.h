#pragma once
#include "atlasgen/SpriteArt.h"

namespace atlasgen {

// Small pictures in their own colours with a dark outline, readable over any ground.

/// A medal: "1st" gold, "2nd" silver, "3rd" bronze (place 1 to 3).
SpriteArt Medal(int place);
SpriteArt PointingHand();
/// Points along the picture's up axis (towards row 0), as the edge markers turn it.
SpriteArt Arrow();
SpriteArt MarkerArrow();
SpriteArt Skull();
SpriteArt Padlock();

}  // namespace atlasgen
