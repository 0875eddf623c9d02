#pragma once
#include <string_view>
#include <vector>

#include "engine/render/GlyphCache.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

/// The characters of UTF-8 text; each malformed byte becomes U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

/// A glyph placed on the screen: its bitmap's lower-left corner in pixels (y up).
struct PlacedGlyph {
  Glyph glyph;
  float x = 0.0f;
  float y = 0.0f;
};

/// Lays text out in a box (pixels, y up): lines break at newlines and, when a line grows wider than
/// the box, after its last space or before any CJK character, else before the character that does
/// not fit. Lines are aligned by anchor; text taller than the box overflows it.
class TextLayout {
 public:
  /// Fills out with the placed glyphs of text; reuses its storage from call to call.
  void LayOut(GlyphCache& glyphs, std::string_view text, int pixels, const Rect& box, TextAnchor anchor,
              std::vector<PlacedGlyph>& out);

 private:
  struct Line {
    size_t first = 0;  // index of its first glyph in the output
    float width = 0.0f;
  };
  void Align(const Rect& box, TextAnchor anchor, const FontMetrics& metrics, std::vector<PlacedGlyph>& out);

  std::vector<char32_t> characters_;
  std::vector<Line> lines_;
};

}  // namespace engine
