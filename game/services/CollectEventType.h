#pragma once
#include <cstdint>
#include <string_view>

/// Analytics events; the value's name is the event name the host receives.
enum class CollectEventType : int32_t {
  LoadingStart = 0,
  LoadingEnd = 1,
  MainPanelStartClick = 2,
  GamePanelStartClick = 3,
  GameEnd = 4,
  DeadEnd = 5,
  SkinSelectEnter = 6,
  SkinItemUseClick = 7,
};

std::string_view CollectEventTypeName(CollectEventType type);
