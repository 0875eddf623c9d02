/*
 * Packs pictures onto a square sheet and writes it out as pixels and a JSON index. Pack is the
 * only way to get a sheet: it gives each sprite a padded cell, has Blit copy it there, and runs
 * BleedColours once after the last one, so the output methods see a finished sheet.
 */
#include "atlasgen/AtlasSheet.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>

namespace atlasgen {

// Fills rows from left to right. On a 128 pixel sheet, 60x60 pictures take 64x64 cells: two fill
// the first shelf, the third starts at x 0, y 64, and a fifth does not fit.
std::optional<AtlasSheet> AtlasSheet::Pack(const std::vector<SpriteArt>& sprites, int size) {
  // Indices are sorted, not sprites, so placements_ can keep the caller's order. The stable sort
  // leaves equal heights in input order, which makes the layout repeatable.
  std::vector<size_t> order(sprites.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&sprites](size_t a, size_t b) {
    return sprites[a].picture.Height() > sprites[b].picture.Height();
  });
  AtlasSheet atlas(size);
  atlas.placements_.resize(sprites.size());
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    const Picture& picture = sprites[i].picture;
    const int cellWidth = picture.Width() + 2 * kPadding, cellHeight = picture.Height() + 2 * kPadding;
    // Heights only fall from here on, so the first sprite of a shelf sets its height and later
    // ones cannot stick out below it.
    if (x + cellWidth > size) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    // The width is tested again after the wrap: a cell wider than the whole sheet fails even on an
    // empty shelf.
    if (x + cellWidth > size || y + cellHeight > size) {
      std::fprintf(stderr, "atlas: \"%s\" does not fit on a %dx%d sheet\n", sprites[i].name.c_str(), size, size);
      return std::nullopt;
    }
    const Placement at{sprites[i].name, x + kPadding,     y + kPadding,
                       picture.Width(), picture.Height(), sprites[i].border};
    atlas.Blit(picture, at);
    atlas.placements_[i] = at;
    x += cellWidth;
    shelf = std::max(shelf, cellHeight);
  }
  atlas.BleedColours();
  return atlas;
}

// Writes one pixel beyond the picture on each side. That stays inside the cell because kPadding is
// 2, and leaves one untouched pixel per side, so two between the rings of neighbours. The picture
// must be at least 1x1 for the clamps to have a valid range.
void AtlasSheet::Blit(const Picture& picture, const Placement& at) {
  // One ring of repeated edge pixels, so a stretched sprite's border filters against itself.
  for (int y = -1; y <= at.height; ++y) {
    for (int x = -1; x <= at.width; ++x) {
      sheet_.At(at.x + x, at.y + y) = picture.At(std::clamp(x, 0, at.width - 1), std::clamp(y, 0, at.height - 1));
    }
  }
}

void AtlasSheet::BleedColours() {
  // Transparent pixels take their neighbours' colour, so filtering at soft edges does not darken them.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass reads a copy, so colour spreads exactly one pixel in every direction. Reading
    // sheet_ itself would smear it along the scan order.
    const Picture before = sheet_;
    for (int y = 0; y < before.Height(); ++y) {
      for (int x = 0; x < before.Width(); ++x) {
        if (before.At(x, y).a > 0.0f) continue;
        Rgba sum;
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= before.Width() || ny >= before.Height()) continue;
          const Rgba& n = before.At(nx, ny);
          // A transparent black neighbour has no colour to give. One coloured by the first pass
          // does count, which is how the second pass reaches a pixel further.
          if (n.a <= 0.0f && (n.r + n.g + n.b) <= 0.0f) continue;
          // sum.a counts the neighbours used and is not an alpha: one red and one blue neighbour
          // average to {0.5, 0, 0.5}, stored with alpha 0 so the pixel stays invisible.
          sum = {sum.r + n.r, sum.g + n.g, sum.b + n.b, sum.a + 1.0f};
        }
        if (sum.a > 0.0f) sheet_.At(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 0.0f};
      }
    }
  }
}

std::string AtlasSheet::IndexJson(const std::string& texture) const {
  std::string out = "{\n \"texture\": \"" + texture + "\",\n \"sprites\": {\n";
  for (size_t i = 0; i < placements_.size(); ++i) {
    const Placement& p = placements_[i];
    out += "  \"" + p.name + "\": [" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
           std::to_string(p.width) + ", " + std::to_string(p.height);
    // A sprite without a border gets four numbers, one with a border a fifth, as in [2, 2, 128,
    // 128, 36].
    if (p.border > 0) out += ", " + std::to_string(p.border);
    out += i + 1 < placements_.size() ? "],\n" : "]\n";
  }
  return out + " }\n}\n";
}

std::vector<uint8_t> AtlasSheet::Bytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(sheet_.Width() * sheet_.Height() * 4));
  // Clamping first keeps the cast within a byte; 0.5 becomes 127.5 and rounds to 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < sheet_.Height(); ++y) {
    for (int x = 0; x < sheet_.Width(); ++x) {
      const Rgba& c = sheet_.At(x, y);
      bytes.insert(bytes.end(), {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
    }
  }
  return bytes;
}

bool AtlasSheet::WritePng(const std::filesystem::path& file) const {
  const std::vector<uint8_t> bytes = Bytes();
  return stbi_write_png(file.c_str(), sheet_.Width(), sheet_.Height(), 4, bytes.data(), sheet_.Width() * 4) != 0;
}

}  // namespace atlasgen
