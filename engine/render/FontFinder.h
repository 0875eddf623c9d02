#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A font face on disk: the file and the face's index inside it (collections hold several).
struct FontFile {
  std::string path;
  int index = 0;
};

/// Asks fontconfig for the best installed font of a family that has the sample character; nothing
/// (after one warning line) when no installed font has it.
std::optional<FontFile> FindFont(std::string_view family, char32_t sample);

}  // namespace engine
