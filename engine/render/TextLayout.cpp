/*
 * Breaks UTF-8 text into lines and places its glyphs in a box, in two passes over one output list.
 * The first walks a pen along the decoded characters, with x from the line's start and y from the
 * first baseline, while lines_ records where each line begins and how wide it is. The second uses
 * those widths to move each line to its anchor and turns pen positions into bitmap corners.
 */
#include "engine/render/TextLayout.h"

#include <cmath>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Scripts written without spaces may break before any character.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Anchors count row by row from the top left, three to a row: 5 gives column 2 and row 1, the
// right end of the middle row.
int Column(TextAnchor anchor) { return static_cast<int>(anchor) % 3; }
int Row(TextAnchor anchor) { return static_cast<int>(anchor) / 3; }

}  // namespace

void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are malformed too.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
    out.push_back(ok ? c : kReplacement);
    // After a bad sequence only its lead byte is skipped, so a good character right behind it is
    // still found: C3 41 yields one replacement and then A.
    i += ok ? extra + 1 : 1;
  }
}

void TextLayout::LayOut(GlyphCache& glyphs, std::string_view text, int pixels, const Rect& box, TextAnchor anchor,
                        std::vector<PlacedGlyph>& out) {
  out.clear();
  lines_.clear();
  DecodeUtf8(text, characters_);
  const FontMetrics metrics = glyphs.Metrics(pixels);
  const float maxWidth = box.Size().x;
  lines_.push_back({0, 0.0f});
  size_t breakAt = 0;  // first glyph of the next line when the current one breaks at a word; 0 for none
  float pen = 0.0f;
  float y = 0.0f;
  // Ends the current line before glyph first and carries the glyphs from there on down to the new
  // line. With a box 50 wide and advances of 10, the e of "abc def" does not fit: first is 4, d
  // moves from x 40 to 0 and the pen from 50 to 10.
  auto newLine = [&](size_t first) {
    y -= metrics.lineHeight;
    lines_.back().width = first > lines_.back().first ? out[first - 1].x + out[first - 1].glyph.advance : 0.0f;
    const float shift = first < out.size() ? out[first].x : pen;
    for (size_t k = first; k < out.size(); ++k) out[k] = {out[k].glyph, out[k].x - shift, y};
    pen -= shift;
    lines_.push_back({first, 0.0f});
    breakAt = 0;
  };
  for (const char32_t c : characters_) {
    if (c == U'\n') {
      newLine(out.size());
      continue;
    }
    const Glyph glyph = glyphs.Get(c, pixels);
    const bool lineHasGlyphs = out.size() > lines_.back().first;
    if (lineHasGlyphs && BreaksAnywhere(c)) breakAt = out.size();
    // A space may hang past the edge, and a line's first glyph stays even when it is wider than
    // the box. With breakAt at 0 there is no word break to go back to, so the line ends right
    // here.
    if (lineHasGlyphs && c != U' ' && pen + glyph.advance > maxWidth + 0.5f) newLine(breakAt ? breakAt : out.size());
    out.push_back({glyph, pen, y});
    pen += glyph.advance;
    if (c == U' ' || BreaksAnywhere(c)) breakAt = out.size();
  }
  lines_.back().width = out.size() > lines_.back().first ? out.back().x + out.back().glyph.advance : 0.0f;
  Align(box, anchor, metrics, out);
}

void TextLayout::Align(const Rect& box, TextAnchor anchor, const FontMetrics& metrics, std::vector<PlacedGlyph>& out) {
  const float blockHeight = metrics.lineHeight * static_cast<float>(lines_.size());
  const float slack = box.Size().y - blockHeight;
  // Slack is negative when the text is too tall: it then spills out below for the top row, both
  // ways for the middle and above for the bottom.
  const float top = box.max.y - (Row(anchor) == 0 ? 0.0f : Row(anchor) == 1 ? slack * 0.5f : slack);
  const float baseline = top - metrics.ascender;
  for (size_t line = 0; line < lines_.size(); ++line) {
    const size_t end = line + 1 < lines_.size() ? lines_[line + 1].first : out.size();
    const float room = box.Size().x - lines_[line].width;
    const float left = box.min.x + (Column(anchor) == 0 ? 0.0f : Column(anchor) == 1 ? room * 0.5f : room);
    for (size_t k = lines_[line].first; k < end; ++k) {
      PlacedGlyph& g = out[k];
      // Whole pixels keep the glyph bitmaps sharp.
      g.x = std::round(left + g.x + static_cast<float>(g.glyph.left));
      g.y = std::round(baseline + g.y + static_cast<float>(g.glyph.top - g.glyph.height));
    }
  }
}

}  // namespace engine
