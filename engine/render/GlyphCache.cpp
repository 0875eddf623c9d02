/*
 * Rasterises glyphs at first use and keeps them in one square bitmap. Get looks in the map,
 * otherwise renders the glyph, asks Place for a spot and copies the pixels; when Place finds none,
 * Empty clears everything and the glyph is placed again. Written rows add up until TakeDirtyRows
 * hands them over. Places handed out earlier are void once the generation changes.
 */
#include "engine/render/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {

struct GlyphCache::Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Font() {
    // The face belongs to the library and has to go first.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
constexpr int kPadding = 1;  // keeps neighbours from bleeding into a glyph when sampled

// Callers clamp pixels to at most 200, so it fits the low 16 bits: character 65 at 32 pixels gives
// 65 * 65536 + 32 = 4259872.
uint64_t Key(char32_t character, int pixels) { return (static_cast<uint64_t>(character) << 16) | pixels; }
}  // namespace

GlyphCache::GlyphCache(const FontFile& file) : pixels_(static_cast<size_t>(kSize) * kSize, 0) {
  auto font = std::make_unique<Font>();
  if (FT_Init_FreeType(&font->library) != 0) {
    Log::Error("font: FreeType did not start; text is not drawn");
    return;
  }
  if (FT_New_Face(font->library, file.path.c_str(), file.index, &font->face) != 0) {
    Log::Error("font: cannot read " + file.path + "; text is not drawn");
    return;
  }
  // Set only now, so a non-null font_ means that both library and face opened; on an early return
  // the local object frees what it holds.
  font_ = std::move(font);
}

// Defined here because unique_ptr needs the complete Font to delete it.
GlyphCache::~GlyphCache() = default;

bool GlyphCache::SetPixels(int pixels) {
  if (pixels == currentPixels_) return true;
  if (FT_Set_Pixel_Sizes(font_->face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
  currentPixels_ = pixels;
  return true;
}

FontMetrics GlyphCache::Metrics(int pixels) {
  pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
  if (!font_ || !SetPixels(pixels)) return {static_cast<float>(pixels), pixels * 1.25f};
  const FT_Size_Metrics& m = font_->face->size->metrics;
  // FreeType gives these in 64ths of a pixel.
  return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.height) / 64.0f};
}

Glyph GlyphCache::Get(char32_t character, int pixels) {
  pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
  const uint64_t key = Key(character, pixels);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  Glyph glyph;
  if (!font_ || !SetPixels(pixels) || FT_Load_Char(font_->face, character, FT_LOAD_RENDER) != 0) return glyph;
  const FT_GlyphSlot slot = font_->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  const int width = static_cast<int>(bitmap.width);
  const int height = static_cast<int>(bitmap.rows);
  // A blank such as a space skips this and keeps width 0, but its advance is still cached.
  if (width > 0 && height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    if (!Place(width, height, glyph.x, glyph.y)) {
      Empty();
      if (!Place(width, height, glyph.x, glyph.y)) return glyph;  // larger than the whole bitmap
    }
    glyph.width = width;
    glyph.height = height;
    for (int row = 0; row < height; ++row) {
      std::memcpy(&pixels_[static_cast<size_t>(glyph.y + row) * kSize + glyph.x], bitmap.buffer + row * bitmap.pitch,
                  static_cast<size_t>(width));
    }
    dirtyFirst_ = std::min(dirtyFirst_, glyph.y);
    dirtyEnd_ = std::max(dirtyEnd_, glyph.y + height);
  }
  glyphs_.emplace(key, glyph);
  return glyph;
}

bool GlyphCache::Place(int width, int height, int& x, int& y) {
  if (width + 2 * kPadding > kSize || height + 2 * kPadding > kSize) return false;
  if (shelfX_ + width + kPadding > kSize) {
    // With shelfX_ at 1000, a glyph 30 wide would need 1031, so a shelf 20 high that began at y 1
    // is closed and the next begins at 22.
    shelfY_ += shelfHeight_ + kPadding;
    shelfX_ = kPadding;
    shelfHeight_ = 0;
  }
  if (shelfY_ + height + kPadding > kSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

void GlyphCache::Empty() {
  // The listener runs first, while the bitmap still matches the places handed out.
  if (onFull_) onFull_();
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shelfX_ = shelfY_ = kPadding;
  shelfHeight_ = 0;
  dirtyFirst_ = 0;
  dirtyEnd_ = kSize;
  ++generation_;
}

std::pair<int, int> GlyphCache::TakeDirtyRows() {
  // One span covers all writes: rows 10 to 20 and 40 to 50 give [10, 50).
  const std::pair<int, int> rows = dirtyFirst_ < dirtyEnd_ ? std::pair{dirtyFirst_, dirtyEnd_} : std::pair{0, 0};
  dirtyFirst_ = kSize;
  dirtyEnd_ = 0;
  return rows;
}

}  // namespace engine
