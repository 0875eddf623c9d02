#pragma once
#include <cstdint>

/// Tells a herd body from a wandering dinosaur.
enum class DinasourType : int32_t {
  MemberDinasour = 0,
  WanderDinasour = 1,
};
