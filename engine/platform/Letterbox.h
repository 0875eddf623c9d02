#pragma once
#include <glm/glm.hpp>

namespace engine {

/// A rectangle of the window in drawable pixels, lower-left corner and size.
struct ScreenArea {
  glm::ivec2 origin{0};
  glm::ivec2 size{0};
};

/// The largest portrait 9:16 area centred in a window of that drawable size: the game keeps a phone's
/// shape whatever the window's, with bars on the sides of a wide window or above and below a tall one.
ScreenArea FitPortrait(glm::ivec2 drawable);

}  // namespace engine
