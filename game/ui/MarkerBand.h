#pragma once
#include <span>

#include <glm/glm.hpp>

#include "engine/ui/Rect.h"

/// An edge marker's wished and final place, as a distance along the band's path.
struct FanSlot {
  float place = 0.0f;
  int marker = 0;
};

/// The path edge markers travel: the rectangle their centres may take, run clockwise from its top-left
/// corner, with a marker's half size cut off at each corner so that two markers on neighbouring sides
/// are apart whenever they are one marker size apart along the path.
class MarkerBand {
 public:
  MarkerBand(const engine::Rect& centres, float markerSize);

  float Length() const { return 2.0f * (top_ + side_); }
  /// Where the ray from the band's centre along direction meets the path; the zero direction goes up and right.
  float PlaceOf(glm::vec2 direction) const;
  /// The point of the path at a distance along it (taken round the loop).
  glm::vec2 PointAt(float place) const;

 private:
  engine::Rect centres_;
  float cut_ = 0.0f;
  float top_ = 0.0f;   // length of the top and of the bottom piece
  float side_ = 0.0f;  // length of each side piece
};

/// Moves the places apart along a loop of length so that neighbours are at least spacing apart (less
/// when the loop is too short for all), each as near its wish as the others allow. Sorts slots by place.
void FanOut(std::span<FanSlot> slots, float length, float spacing);
