/*
 * Turns the enabled blocks into world-space instance records and skips the work while the draw
 * list's revision is the one seen last. Until the revision moves, a record stays as copied, even
 * if its block has changed.
 */
#include "engine/render/StaticBlocks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/visual/BlockRenderer.h"

namespace engine {

bool StaticBlocks::Update(const DrawList<BlockRenderer>& blocks) {
  if (blocks.Revision() == revision_) return false;
  revision_ = blocks.Revision();
  instances_.clear();
  for (const BlockRenderer* block : blocks.Enabled()) {
    const Transform& t = block->transform();
    const glm::vec3 half = 0.5f * block->size * glm::abs(t.LossyScale());
    const float scale = std::min({std::abs(t.LossyScale().x), std::abs(t.LossyScale().y), std::abs(t.LossyScale().z)});
    // Capped at the smallest half side: size (2, 4, 6) at scale (1, 2, 1) gives half (1, 4, 3), so
    // the bevel stops at 1.
    const float bevel = std::clamp(block->bevel * scale, 0.0f, std::min({half.x, half.y, half.z}));
    const glm::mat4 place =
        glm::translate(glm::mat4(1.0f), t.TransformPoint(block->center)) * glm::mat4_cast(t.Rotation());
    instances_.push_back({place, glm::vec4(half, bevel), block->color, block->topColor});
  }
  return true;
}

}  // namespace engine
