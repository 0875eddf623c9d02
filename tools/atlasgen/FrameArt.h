#pragma once
#include "atlasgen/SpriteArt.h"

namespace atlasgen {

// Widget pieces. The screens tint them (multiply), so most are white or light grey with shading.

SpriteArt PlainWhite();
SpriteArt PanelBackground();
SpriteArt Button();
SpriteArt RoundButton();
SpriteArt SliderTrack();
SpriteArt SliderFill();
SpriteArt SliderHandle();
SpriteArt ProgressTrack();
SpriteArt ProgressFill();
SpriteArt GuideBackground();
SpriteArt SelectFrame();
/// A result row: neutral light grey (tinted by the screen) or, for the winner, in a herd colour.
SpriteArt ResultRow(const char* name, int width, int height, Rgba colour);

}  // namespace atlasgen
