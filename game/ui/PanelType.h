#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

/// The game's screens; a value's name is also its template's name and its created object's name.
enum class PanelType : int32_t {
  MainPanel = 0,
  SkinSelectPanel = 1,
  SettingPanel = 2,
  GamePanel = 3,
  GameEndPanel = 4,
  DeadPanel = 5,
  UnLockPanel = 6,
  None = 100,
};

std::string_view PanelTypeName(PanelType type);
std::optional<PanelType> ParsePanelType(std::string_view name);
