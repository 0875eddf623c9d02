#include "engine/platform/Letterbox.h"

#include <cmath>

namespace engine {

ScreenArea FitPortrait(glm::ivec2 drawable) {
  if (drawable.x <= 0 || drawable.y <= 0) return {};
  constexpr double kAspect = 9.0 / 16.0;
  glm::ivec2 size = drawable;
  if (drawable.x > drawable.y * kAspect) {
    size.x = static_cast<int>(std::lround(drawable.y * kAspect));
  } else {
    size.y = static_cast<int>(std::lround(drawable.x / kAspect));
  }
  // Within a pixel of the shape already: no bar one pixel wide.
  if (drawable.x - size.x <= 1) size.x = drawable.x;
  if (drawable.y - size.y <= 1) size.y = drawable.y;
  return {(drawable - size) / 2, size};
}

}  // namespace engine
