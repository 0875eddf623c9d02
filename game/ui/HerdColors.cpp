/*
 * Builds the herd palette by parsing ten HTML colour strings, whose order decides which herd slot
 * gets which colour.
 */
#include "ui/HerdColors.h"

std::array<engine::Color, 10> MakeHerdColors() {
  constexpr std::array<const char*, 10> kHtml{"#FFFFFF", "#B6C07B", "#FF9D44", "#928FFA", "#F30057",
                                              "#FF61AB", "#00D232", "#008F5D", "#FF6147", "#BDBDBD"};
  std::array<engine::Color, 10> colors{};
  // A string that does not parse becomes a default-constructed colour.
  for (size_t i = 0; i < kHtml.size(); ++i) colors[i] = engine::Color::FromHtml(kHtml[i]).value_or(engine::Color{});
  return colors;
}
