#pragma once
#include <cstdint>

/// Which action button the skin screen shows for the selected tile: the index of the child of its
/// button group.
enum class SkinInfoState : int32_t {
  CurUse = 0,
  CanUse = 1,
  Lock = 2,
  CanTry = 3,
};
