#pragma once
#include <string>
#include <string_view>

namespace engine {

/// The 32 collision and raycast layers, by number and name.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  /// Every layer a ray or query reaches unless told otherwise.
  static constexpr unsigned kDefaultRaycastMask = ~(1u << kIgnoreRaycast);

  /// -1 when no layer has this name.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  /// Names a free layer (8 and up are the game's).
  static void Define(int layer, std::string name);
};

}  // namespace engine
