#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/FontFinder.h"

namespace engine {

/// One rasterised glyph: where it lies in the cache's bitmap and how it sits on the baseline, in pixels.
struct Glyph {
  int x = 0, y = 0;           // top-left corner in the bitmap
  int width = 0, height = 0;  // 0 for blanks
  int left = 0, top = 0;      // from the pen to the bitmap's left edge, and up from the baseline to its top
  float advance = 0.0f;
};

/// Line metrics of one pixel size.
struct FontMetrics {
  float ascender = 0.0f;
  float lineHeight = 0.0f;
};

/// Glyphs of one font rasterised on demand with FreeType into a single-channel bitmap, packed in
/// shelves. When the bitmap is full it is emptied and refilled: whoever holds glyph places then hears
/// it first (a renderer draws what it has) and can tell by the generation.
class GlyphCache {
 public:
  static constexpr int kSize = 1024;
  static constexpr int kMinPixels = 4;
  static constexpr int kMaxPixels = 200;

  /// Opens the font; Ok() is false after one error line when FreeType cannot read it.
  explicit GlyphCache(const FontFile& font);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  bool Ok() const { return font_ != nullptr; }
  /// The glyph of a character at a pixel size (clamped to kMinPixels..kMaxPixels), rasterised on first use.
  Glyph Get(char32_t character, int pixels);
  FontMetrics Metrics(int pixels);
  /// Called just before the bitmap is emptied to make room.
  void OnFull(std::function<void()> listener) { onFull_ = std::move(listener); }
  /// Counts the times the bitmap was emptied.
  int Generation() const { return generation_; }

  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  /// Rows written since the last TakeDirtyRows, as [first, end); empty when none.
  std::pair<int, int> TakeDirtyRows();

 private:
  struct Font;
  bool SetPixels(int pixels);
  bool Place(int width, int height, int& x, int& y);
  void Empty();

  std::unique_ptr<Font> font_;  // FreeType's objects, kept out of this header
  int currentPixels_ = 0;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint8_t> pixels_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  int dirtyFirst_ = kSize, dirtyEnd_ = 0;
  int generation_ = 0;
  std::function<void()> onFull_;
};

}  // namespace engine
