#include "ui/TextFit.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
constexpr std::string_view kEllipsis = "…";

/// The byte length of the UTF-8 sequence starting with lead; a stray byte counts as one character.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

/// The character at text[at] and its byte length; malformed bytes come back one at a time as U+FFFD.
char32_t Decode(std::string_view text, size_t at, size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = SequenceLength(lead);
  if (length == 1) return lead < 0x80 ? lead : U'\uFFFD';
  if (at + length > text.size()) {
    length = 1;
    return U'\uFFFD';
  }
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return U'\uFFFD';
    }
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

// Advances of WenQuanYi Micro Hei in ems, a little over the font's own: printable ASCII from the space,
// measured with FreeType; ideographs, kana, hangul and fullwidth forms are square.
constexpr float kAscii[95] = {
    0.28f, 0.29f, 0.42f, 0.67f, 0.57f, 0.85f, 0.72f, 0.25f, 0.32f, 0.32f, 0.57f, 0.57f, 0.27f, 0.34f, 0.29f, 0.39f,
    0.57f, 0.57f, 0.57f, 0.57f, 0.57f, 0.57f, 0.57f, 0.57f, 0.57f, 0.57f, 0.29f, 0.29f, 0.57f, 0.57f, 0.57f, 0.45f,
    0.89f, 0.63f, 0.64f, 0.62f, 0.70f, 0.55f, 0.51f, 0.71f, 0.72f, 0.36f, 0.29f, 0.60f, 0.51f, 0.89f, 0.75f, 0.76f,
    0.60f, 0.76f, 0.61f, 0.54f, 0.54f, 0.72f, 0.59f, 0.90f, 0.57f, 0.55f, 0.56f, 0.32f, 0.39f, 0.32f, 0.55f, 0.43f,
    0.60f, 0.55f, 0.61f, 0.48f, 0.61f, 0.56f, 0.35f, 0.54f, 0.61f, 0.28f, 0.28f, 0.52f, 0.28f, 0.92f, 0.61f, 0.60f,
    0.61f, 0.61f, 0.42f, 0.47f, 0.36f, 0.61f, 0.50f, 0.77f, 0.52f, 0.51f, 0.46f, 0.37f, 0.57f, 0.37f, 0.57f};

float Advance(char32_t c) {
  if (c < 0x20 || c == 0x7F) return 0.0f;
  if (c < 0x7F) return kAscii[c - 0x20];
  return c < 0x1100 ? 0.8f : 1.0f;
}

// Glyph advances are whole pixels and font sizes round to the nearest pixel: small text runs a little wide.
constexpr float kRounding = 1.06f;
}  // namespace

float EmWidth(std::string_view text) {
  float width = 0.0f;
  for (size_t at = 0, length = 0; at < text.size(); at += length) width += Advance(Decode(text, at, length));
  return width * kRounding;
}

std::string FitOneLine(std::string_view raw, int fontSize, float width) {
  // A line break or tab from a script's name would start a second line.
  std::string line;
  for (const char c : raw) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line += c;
  }
  const std::string_view text = line;
  const float room = fontSize > 0 ? width / static_cast<float>(fontSize) : 0.0f;
  if (EmWidth(text) <= room) return line;
  const float ellipsis = EmWidth(kEllipsis);
  float used = 0.0f;
  size_t keep = 0;
  for (size_t at = 0, length = 0; at < text.size(); at += length) {
    used += Advance(Decode(text, at, length)) * kRounding;
    if (used + ellipsis > room) break;
    keep = at + length;
  }
  if (keep == 0 && ellipsis > room) return {};
  return std::string(text.substr(0, keep)) + std::string(kEllipsis);
}

std::string FitEachLine(std::string_view text, int fontSize, float width) {
  std::string out;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    out += FitOneLine(text.substr(start, end == std::string_view::npos ? end : end - start), fontSize, width);
    if (end == std::string_view::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

void SetOneLineText(engine::Text& label, std::string_view text) {
  const auto* rect = label.GetComponent<engine::RectTransform>();
  label.text = rect ? FitOneLine(text, label.fontSize, rect->Size().x) : std::string(text);
}
