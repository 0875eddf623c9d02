#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

/// The layer a panel is placed in; the first three name layer containers of the UI canvas.
/// Showing a PopPanel panel leaves the panel beneath it visible.
enum class PanelLayerType : int32_t {
  UI = 0,
  Dialog = 1,
  PopPanel = 2,
  NONE = 3,
};

std::string_view PanelLayerTypeName(PanelLayerType type);
std::optional<PanelLayerType> ParsePanelLayerType(std::string_view name);
