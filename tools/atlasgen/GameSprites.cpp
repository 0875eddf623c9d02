/*
 * Gathers the atlas's sprites into one list by calling the painters of herd icons, result rows,
 * medals, skins, frames and small icons in turn. A sprite's position in the list is its index, so
 * moving or inserting a call renumbers what follows. One palette colours both the herd icons and
 * the coloured rows, which keeps a slot's two pictures alike.
 */
#include "atlasgen/GameSprites.h"

#include <string>

#include "atlasgen/DinoArt.h"
#include "atlasgen/FrameArt.h"
#include "atlasgen/HerdPalette.h"
#include "atlasgen/IconArt.h"

namespace atlasgen {

std::vector<SpriteArt> GameSprites() {
  std::vector<SpriteArt> sprites;
  const auto palette = HerdPalette();
  for (int slot = 0; slot < static_cast<int>(palette.size()); ++slot) {
    sprites.push_back(HerdIcon(slot, palette[static_cast<size_t>(slot)]));
  }
  for (int slot = 0; slot < static_cast<int>(palette.size()); ++slot) {
    const std::string name = "bg-js-" + std::to_string(slot);
    sprites.push_back(ResultRow(name.c_str(), 128, 128, palette[static_cast<size_t>(slot)]));
  }
  sprites.push_back(ResultRow("bg-js-di", 600, 96, Grey(0.92f)));
  // Places count from 1 because Medal subtracts 1 to index its metals.
  for (int place = 1; place <= 3; ++place) sprites.push_back(Medal(place));
  for (int id = 1; id <= kSkinCount; ++id) sprites.push_back(SkinPicture(id));
  sprites.push_back(PlainWhite());
  sprites.push_back(PanelBackground());
  sprites.push_back(Button());
  sprites.push_back(RoundButton());
  sprites.push_back(Arrow());
  sprites.push_back(PointingHand());
  sprites.push_back(Skull());
  sprites.push_back(SliderTrack());
  sprites.push_back(SliderFill());
  sprites.push_back(SliderHandle());
  sprites.push_back(ProgressTrack());
  sprites.push_back(ProgressFill());
  sprites.push_back(GuideBackground());
  sprites.push_back(Padlock());
  sprites.push_back(SelectFrame());
  sprites.push_back(MarkerArrow());
  return sprites;
}

}  // namespace atlasgen
