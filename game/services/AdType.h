#pragma once
#include <cstdint>
#include <string_view>

/// What an ad request is for: 0-2 rewarded videos, 3-9 a screen that opened.
enum class AdType : int32_t {
  AddInitCount = 0,
  SkinTry = 1,
  DoubleScore = 2,
  MainPanel = 3,
  SkinSelectPanel = 4,
  SettingPanel = 5,
  GamePanel = 6,
  GameEndPanel = 7,
  DeadPanel = 8,
  UnLockPanel = 9,
};

/// The value's name ("SettingPanel"), as the host receives it.
std::string_view AdTypeName(AdType type);
