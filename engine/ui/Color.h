#pragma once
#include <optional>
#include <string_view>

namespace engine {

/// A colour with components from 0 to 1.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  /// "#RRGGBB" or "#RRGGBBAA"; anything else logs one warning and gives nothing.
  static std::optional<Color> FromHtml(std::string_view text);

  bool operator==(const Color&) const = default;
};

}  // namespace engine
