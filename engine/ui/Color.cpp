/*
 * Parses HTML-style hexadecimal colours. FromHtml checks the shape first, then reads one digit
 * pair per channel through HexByte and HexDigit, stopping at the first bad pair.
 */
#include "engine/ui/Color.h"

#include <string>

#include "engine/log/Log.h"

namespace engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte at pairs[index * 2], or -1 when either digit is not hexadecimal.
int HexByte(std::string_view pairs, size_t index) {
  // The caller must make sure both digits exist, as nothing here checks the length.
  const int high = HexDigit(pairs[index * 2]);
  const int low = HexDigit(pairs[index * 2 + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

std::optional<Color> Color::FromHtml(std::string_view text) {
  const bool shaped = !text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9);
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool valid = shaped;
  // "#FF8000" has (7 - 1) / 2 = 3 pairs, giving 1, about 0.502 and 0, while alpha keeps its
  // default of 1.
  for (size_t i = 0; valid && i < (text.size() - 1) / 2; ++i) {
    const int byte = HexByte(text.substr(1), i);
    valid = byte >= 0;
    // A bad pair stores a negative value here, but valid is then false and the channels are
    // discarded.
    channels[i] = static_cast<float>(byte) / 255.0f;
  }
  if (!valid) {
    Log::Warning("colour \"" + std::string(text) + "\" is not #RRGGBB or #RRGGBBAA");
    return std::nullopt;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace engine
