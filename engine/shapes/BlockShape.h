#pragma once
#include <glm/glm.hpp>

#include <vector>

namespace engine {

/// One vertex of a bevelled block, placed per instance: position = corner * half size + inset * bevel.
struct BlockVertex {
  glm::vec3 corner;
  glm::vec3 inset;
  glm::vec3 normal;
};

/// A box with its twelve edges and eight corners cut at 45 degrees, as flat-shaded triangles: six faces,
/// twelve edge strips, eight corner triangles. Any half size and bevel up to the smallest half fit it.
std::vector<BlockVertex> BevelledBlock();

}  // namespace engine
