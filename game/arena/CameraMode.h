#pragma once
#include <cstdint>

/// What the arena camera shows: the player's herd in play, or the skin screen's preview.
enum class CameraMode : int32_t {
  Game = 0,
  Skin = 1,
};
