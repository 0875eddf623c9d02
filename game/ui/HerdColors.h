#pragma once
#include <array>

#include "engine/ui/Color.h"

/// One colour per herd slot (groupId 0..9), shared by the HUD ranking and the result table.
std::array<engine::Color, 10> MakeHerdColors();
