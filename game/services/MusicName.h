#pragma once
#include <cstdint>
#include <string_view>

/// The game's music; a value's name is the id of its audio item.
enum class MusicName : int32_t {
  Music = 0,  // the background music, from the end of loading
};

/// The value's name ("Music"); empty for a number that names no value.
constexpr std::string_view MusicNameText(MusicName name) {
  return name == MusicName::Music ? std::string_view("Music") : std::string_view();
}
