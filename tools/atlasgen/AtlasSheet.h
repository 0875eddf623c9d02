#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "atlasgen/SpriteArt.h"

namespace atlasgen {

/// Where one sprite sits on the sheet, in pixels from the top-left corner.
struct Placement {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int border = 0;
};

/// The sprites packed on one square texture, each in a ring of padding so filtering does not bleed:
/// its edge pixels repeated once, then transparent pixels up to the neighbour.
class AtlasSheet {
 public:
  static constexpr int kPadding = 2;  // pixels on each side of a sprite that belong to it

  /// Shelves the sprites, tallest first; nothing (and a line on stderr) when they do not fit.
  static std::optional<AtlasSheet> Pack(const std::vector<SpriteArt>& sprites, int size);

  /// In the sprites' order.
  const std::vector<Placement>& Placements() const { return placements_; }
  const Picture& Sheet() const { return sheet_; }
  /// {"texture": ..., "sprites": {"name": [x, y, w, h(, border)], ...}}
  std::string IndexJson(const std::string& texture) const;
  /// The sheet as 8-bit RGBA rows, straight alpha, top row first.
  std::vector<uint8_t> Bytes() const;
  /// Bytes() as a PNG file.
  bool WritePng(const std::filesystem::path& file) const;

 private:
  explicit AtlasSheet(int size) : sheet_(size, size) {}
  void Blit(const Picture& picture, const Placement& at);
  void BleedColours();

  Picture sheet_;
  std::vector<Placement> placements_;
};

}  // namespace atlasgen
