/*
 * Lays edge markers along a closed path and keeps them apart. PlaceOf turns a direction into a
 * distance along the path, FanOut spreads such distances round the loop, and PointAt turns each
 * result back into a point. PlaceOf and PointAt must agree on the order of pieces: top, right,
 * bottom, left.
 */
#include "ui/MarkerBand.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr size_t kMostSlots = 64;

float Wrap(float place, float length) {
  const float r = std::fmod(place, length);
  return r < 0.0f ? r + length : r;
}
}  // namespace

MarkerBand::MarkerBand(const engine::Rect& centres, float markerSize) : centres_(centres) {
  const glm::vec2 size = glm::max(centres.Size(), glm::vec2(0.0f));
  // Capped at half the shorter side so that neither piece length goes negative. For 620x1120
  // centres and a marker of 100, the cut is 50, the top 520, the side 1020 and the loop 3080.
  cut_ = std::clamp(markerSize * 0.5f, 0.0f, std::min(size.x, size.y) * 0.5f);
  top_ = size.x - 2.0f * cut_;
  side_ = size.y - 2.0f * cut_;
}

float MarkerBand::PlaceOf(glm::vec2 direction) const {
  if (direction == glm::vec2(0.0f)) direction = {1.0f, 1.0f};
  const glm::vec2 half = centres_.Size() * 0.5f;
  const glm::vec2 centre = centres_.Center();
  // An axis the ray does not move along gets infinity, so the other axis decides the hit and
  // nothing is divided by zero.
  const float toSide = direction.x != 0.0f ? half.x / std::abs(direction.x) : INFINITY;
  const float toTop = direction.y != 0.0f ? half.y / std::abs(direction.y) : INFINITY;
  const glm::vec2 hit = centre + direction * std::min(toSide, toTop);
  if (toTop <= toSide) {
    // A hit within a cut corner is clamped to the end of its piece. The bottom and left pieces run
    // against this measure, hence the subtraction: in the 620x1120 example, straight down gives
    // 520 + 1020 + (520 - 260) = 1800.
    const float along = std::clamp(hit.x - centres_.min.x - cut_, 0.0f, top_);
    return direction.y > 0.0f ? along : top_ + side_ + (top_ - along);
  }
  const float along = std::clamp(centres_.max.y - cut_ - hit.y, 0.0f, side_);
  return direction.x > 0.0f ? top_ + along : 2.0f * top_ + side_ + (side_ - along);
}

glm::vec2 MarkerBand::PointAt(float place) const {
  float s = Length() > 0.0f ? Wrap(place, Length()) : 0.0f;
  const engine::Rect& r = centres_;
  if (s <= top_) return {r.min.x + cut_ + s, r.max.y};
  s -= top_;
  if (s <= side_) return {r.max.x, r.max.y - cut_ - s};
  s -= side_;
  if (s <= top_) return {r.max.x - cut_ - s, r.min.y};
  s -= top_;
  return {r.min.x, r.min.y + cut_ + s};
}

void FanOut(std::span<FanSlot> slots, float length, float spacing) {
  // Slots past the first 64 are left untouched, as the cluster array has a fixed size.
  const size_t n = std::min(slots.size(), kMostSlots);
  if (n < 2 || length <= 0.0f) return;
  slots = slots.first(n);
  // Caps the spacing at an even share of the loop, so that n markers can fit.
  spacing = std::min(spacing, length / static_cast<float>(n));
  for (FanSlot& slot : slots) slot.place = Wrap(slot.place, length);
  std::sort(slots.begin(), slots.end(), [](const FanSlot& a, const FanSlot& b) { return a.place < b.place; });
  // Open the loop at its widest gap, so the row of places runs one way without wrapping.
  size_t start = 0;
  float widest = slots[0].place + length - slots[n - 1].place;
  for (size_t i = 1; i < n; ++i) {
    if (const float gap = slots[i].place - slots[i - 1].place; gap > widest) {
      widest = gap;
      start = i;
    }
  }
  std::rotate(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(start), slots.end());
  // Places moved behind the cut get one loop added to stay ascending: with length 100, places 5,
  // 50, 95 become 50, 95, 105.
  for (size_t i = n - start; i < n && start > 0; ++i) slots[i].place += length;

  // Runs of places closer than spacing become clusters spaced evenly around their wishes' mean.
  struct Cluster {
    size_t count;
    float sum;  // of each member's wish less its offset in the cluster
    float First() const { return sum / static_cast<float>(count); }
  };
  std::array<Cluster, kMostSlots> clusters{};
  size_t open = 0;
  for (size_t i = 0; i < n; ++i) {
    clusters[open++] = {1, slots[i].place};
    // A merge can move the cluster's start back onto the one before it, so merging repeats until
    // the gap is wide enough.
    while (open > 1) {
      Cluster& prev = clusters[open - 2];
      const Cluster& cur = clusters[open - 1];
      if (prev.First() + static_cast<float>(prev.count) * spacing <= cur.First()) break;
      // Joining shifts each of cur's members by prev.count places, so their offsets grow by that
      // much. With spacing 10, wishes 20 and 24 give the sum 20 + 24 - 10 = 34, so they land at 17
      // and 27, still centred on 22.
      prev.sum += cur.sum - static_cast<float>(cur.count * prev.count) * spacing;
      prev.count += cur.count;
      --open;
    }
  }
  size_t i = 0;
  for (size_t c = 0; c < open; ++c) {
    for (size_t k = 0; k < clusters[c].count; ++k, ++i) {
      slots[i].place = clusters[c].First() + static_cast<float>(k) * spacing;
    }
  }
  // Spread past the whole loop, the last would reach the first from behind: share the loop evenly.
  if (slots[n - 1].place - slots[0].place > length - spacing) {
    for (size_t k = 1; k < n; ++k)
      slots[k].place = slots[0].place + static_cast<float>(k) * length / static_cast<float>(n);
  }
  // Brings places beyond either end back onto the loop; the slots keep their order round the loop
  // from the opening gap.
  for (FanSlot& slot : slots) slot.place = Wrap(slot.place, length);
}
