#pragma once
#include <array>

#include "atlasgen/Rgba.h"

namespace atlasgen {

/// The ten herd slot colours, the same as the game's ranking rows use (game/ui/HerdColors.cpp).
std::array<Rgba, 10> HerdPalette();

}  // namespace atlasgen
