#pragma once
#include <array>
#include <string>
#include <string_view>

namespace engine {

/// The 32 collision and raycast layers of one engine, by number and name.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  /// Every layer a ray or query reaches unless told otherwise.
  static constexpr unsigned kDefaultRaycastMask = ~(1u << kIgnoreRaycast);

  Layers();
  /// -1 when no layer has this name.
  int NameToLayer(std::string_view name) const;
  std::string LayerToName(int layer) const;
  /// Names a free layer (8 and up are the game's).
  void Define(int layer, std::string name);

 private:
  std::array<std::string, kCount> names_{};
};

}  // namespace engine
