#pragma once
#include <array>
#include <cstdint>
#include <string_view>

/// The game's short sounds; a value's name is the id of its audio item.
enum class SoundName : int32_t {
  Click = 0,
  Click2 = 1,  // main-screen buttons and the countdown's tips
  Get = 2,     // a body joins the player's herd
  GameStart = 3,
  GameOver = 4,
  GameWin = 5,
};

/// The value's name ("Get"); empty for a number that names no value.
constexpr std::string_view SoundNameText(SoundName name) {
  constexpr std::array<std::string_view, 6> kNames{"Click", "Click2", "Get", "GameStart", "GameOver", "GameWin"};
  const auto index = static_cast<size_t>(name);
  return index < kNames.size() ? kNames[index] : std::string_view();
}
