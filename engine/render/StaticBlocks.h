#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/visual/DrawList.h"

namespace engine {

class BlockRenderer;

/// The renderer's own copy of the scene's blocks in world units, taken again only when the list of
/// blocks changes (a block enabled or disabled, a scene loaded or unloaded), never by searching the scene.
class StaticBlocks {
 public:
  struct Instance {
    glm::mat4 place;         // rotation and translation only
    glm::vec4 halfAndBevel;  // half size xyz, bevel w
    glm::vec3 sideColor;
    glm::vec3 topColor;
  };

  /// Copies the blocks when the list changed since the last call; whether it did.
  bool Update(const DrawList<BlockRenderer>& blocks);
  const std::vector<Instance>& Instances() const { return instances_; }

 private:
  std::vector<Instance> instances_;
  uint64_t revision_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace engine
