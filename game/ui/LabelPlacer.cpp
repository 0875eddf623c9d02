/*
 * Places labels greedily within one frame. Begin empties the list of held rectangles, Block adds
 * obstacles, and Place walks candidate slots in a fixed order, holding the first free one it
 * finds. Earlier calls therefore get the better places, and obstacles must be blocked before the
 * labels that should avoid them.
 */
#include "ui/LabelPlacer.h"

#include <algorithm>

namespace {
// Enters only the step between slots, not the overlap test, so a label may still touch a blocked
// rectangle.
constexpr float kGap = 4.0f;
// Slots tried around the wish, nearest first: up and down a few rows, then one column to each side.
constexpr int kRowsEachWay = 4;
constexpr int kColumns[] = {0, 1, -1};

engine::Rect Around(glm::vec2 centre, glm::vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }
}  // namespace

bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

void LabelPlacer::Begin(const engine::Rect& area) {
  area_ = area;
  count_ = 0;
}

void LabelPlacer::Block(const engine::Rect& rect) {
  if (count_ < held_.size()) held_[count_++] = rect;
}

glm::vec2 LabelPlacer::Inside(glm::vec2 centre, glm::vec2 size) const {
  const glm::vec2 low = area_.min + size * 0.5f, high = area_.max - size * 0.5f;
  const glm::vec2 middle = area_.Center();
  // std::clamp requires low <= high, which fails on an axis where the label is larger than the
  // area; that axis takes the middle instead.
  return {low.x <= high.x ? std::clamp(centre.x, low.x, high.x) : middle.x,
          low.y <= high.y ? std::clamp(centre.y, low.y, high.y) : middle.y};
}

bool LabelPlacer::IsFree(const engine::Rect& rect) const {
  return std::none_of(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count_),
                      [&](const engine::Rect& held) { return Overlaps(rect, held); });
}

std::optional<glm::vec2> LabelPlacer::Place(glm::vec2 wish, glm::vec2 size, glm::vec2 maxDrift) {
  // With the list full, a new label could not be held and later ones might cover it, so none is
  // placed.
  if (count_ >= held_.size()) return std::nullopt;
  const glm::vec2 step = size + kGap;
  // Pulled inside first, so that a wish far off the area still has slots on every side.
  const glm::vec2 start = Inside(wish, size);
  for (const int column : kColumns) {
    for (int row = 0; row <= 2 * kRowsEachWay; ++row) {
      // Rows 0, 1, 2, 3, 4 give offsets 0, +1, -1, +2, -2, up to 4 rows each way.
      const int rowsAway = (row + 1) / 2 * (row % 2 == 1 ? 1 : -1);
      const glm::vec2 centre =
          Inside(start + glm::vec2(static_cast<float>(column) * step.x, static_cast<float>(rowsAway) * step.y), size);
      // Measured from the original wish, so the distance lost by pulling the label inside counts
      // against the limit too.
      const glm::vec2 drift = glm::abs(centre - wish);
      if (drift.x > maxDrift.x || drift.y > maxDrift.y) continue;
      const engine::Rect rect = Around(centre, size);
      if (!IsFree(rect)) continue;
      Block(rect);
      return centre;
    }
  }
  return std::nullopt;
}
