/*
 * Looks up one font through fontconfig: it loads a configuration, describes the wanted family and
 * character as a pattern, takes the best match and frees everything before returning. The match is
 * checked for the character again, because fontconfig returns the nearest font even when that font
 * lacks it.
 */
#include "engine/render/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <memory>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// The character set belongs to the font pattern and is not freed here.
bool HasChar(FcPattern* font, char32_t sample) {
  FcCharSet* chars = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, sample);
}

}  // namespace

std::optional<FontFile> FindFont(std::string_view family, char32_t sample) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    Log::Warning("font: fontconfig did not start; text is not drawn");
    return std::nullopt;
  }
  Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(std::string(family).c_str())));
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, sample);
  FcPatternAddCharSet(wanted.get(), FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  // Both substitutions have to run before FcFontMatch.
  FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  Pattern font(FcFontMatch(config, wanted.get(), &result));
  std::optional<FontFile> found;
  FcChar8* file = nullptr;
  int index = 0;
  if (font && HasChar(font.get(), sample) && FcPatternGetString(font.get(), FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(font.get(), FC_INDEX, 0, &index);
    // file points into the font pattern, so the path is copied before the reset below frees it.
    found = FontFile{reinterpret_cast<const char*>(file), index};
  }
  font.reset();
  wanted.reset();
  FcConfigDestroy(config);
  if (!found) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(sample));
    Log::Warning("font: no installed font like \"" + std::string(family) + "\" has " + code +
                 "; install fonts-wqy-microhei");
  }
  return found;
}

}  // namespace engine
