#pragma once
#include <array>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ui/Rect.h"

/// Finds places for floating labels inside an area so that none covers another or a blocked rectangle:
/// each goes where it wishes, pulled inside the area, or to the nearest free slot around that place
/// within the drift its caller allows.
class LabelPlacer {
 public:
  static constexpr size_t kMostRects = 24;
  static constexpr float kFarAsNeeded = 1e30f;

  /// Starts a new frame's placing inside area.
  void Begin(const engine::Rect& area);
  /// A rectangle the labels placed from now on keep clear of (ignored once kMostRects are held).
  void Block(const engine::Rect& rect);
  /// The centre of a free place for a label of size nearest wish, at most maxDrift from it on either axis;
  /// nothing when every such slot is taken (or the area keeps the label further off).
  std::optional<glm::vec2> Place(glm::vec2 wish, glm::vec2 size, glm::vec2 maxDrift = glm::vec2(kFarAsNeeded));
  /// Pulls a label's centre inside the area (the area's centre when the label is larger).
  glm::vec2 Inside(glm::vec2 centre, glm::vec2 size) const;

 private:
  bool IsFree(const engine::Rect& rect) const;

  engine::Rect area_;
  std::array<engine::Rect, kMostRects> held_{};
  size_t count_ = 0;
};

/// Whether two rectangles share more than an edge.
bool Overlaps(const engine::Rect& a, const engine::Rect& b);
