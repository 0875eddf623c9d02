#include "engine/physics/QueryGrid.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {
namespace {
// About four bodies across: a herd's neighbourhood spans few cells, and few bodies share one.
constexpr float kCellSize = 4.0f;
// Wider than half a cell (half extent, in x or z: a rock, never a body) and an object would widen every
// query's reach by its size, and the cells each one looks at with it: listed apart.
constexpr float kLargeHalfExtent = kCellSize * 0.5f;
// Bullet's slot for a user's number; here, an object's slot in the grid (-1 when not listed).
int SlotOf(const btCollisionObject& object) { return object.getUserIndex3(); }
}  // namespace

QueryGrid::QueryGrid(const btVector3& worldMin, const btVector3& worldMax)
    : origin_(worldMin),
      columns_(std::max(1, static_cast<int>(std::ceil((worldMax.x() - worldMin.x()) / kCellSize)))),
      rows_(std::max(1, static_cast<int>(std::ceil((worldMax.z() - worldMin.z()) / kCellSize)))),
      largeList_(columns_ * rows_),
      heads_(static_cast<size_t>(columns_ * rows_ + 1), -1) {}

int QueryGrid::CellX(float x) const {
  return std::clamp(static_cast<int>(std::floor((x - origin_.x()) / kCellSize)), 0, columns_ - 1);
}

int QueryGrid::CellZ(float z) const {
  return std::clamp(static_cast<int>(std::floor((z - origin_.z()) / kCellSize)), 0, rows_ - 1);
}

int QueryGrid::ListFor(const btVector3& min, const btVector3& max) {
  const float halfX = (max.x() - min.x()) * 0.5f;
  const float halfZ = (max.z() - min.z()) * 0.5f;
  // Endless shapes (a ground plane) have no centre worth the name either.
  if (!(halfX <= kLargeHalfExtent && halfZ <= kLargeHalfExtent)) return largeList_;
  reach_ = std::max({reach_, halfX, halfZ});
  return CellZ((min.z() + max.z()) * 0.5f) * columns_ + CellX((min.x() + max.x()) * 0.5f);
}

void QueryGrid::Link(int slot, int list) {
  Entry& e = entries_[static_cast<size_t>(slot)];
  int& head = heads_[static_cast<size_t>(list)];
  e.list = list;
  e.prev = -1;
  e.next = head;
  if (head >= 0) entries_[static_cast<size_t>(head)].prev = slot;
  head = slot;
}

void QueryGrid::Unlink(int slot) {
  Entry& e = entries_[static_cast<size_t>(slot)];
  if (e.prev >= 0) {
    entries_[static_cast<size_t>(e.prev)].next = e.next;
  } else {
    heads_[static_cast<size_t>(e.list)] = e.next;
  }
  if (e.next >= 0) entries_[static_cast<size_t>(e.next)].prev = e.prev;
  e.prev = e.next = -1;
}

void QueryGrid::Insert(btCollisionObject& object) {
  if (Holds(object)) return;
  int slot = freeSlot_;
  if (slot >= 0) {
    freeSlot_ = entries_[static_cast<size_t>(slot)].next;
  } else {
    slot = static_cast<int>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[static_cast<size_t>(slot)];
  e.object = &object;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), e.min, e.max);
  object.setUserIndex3(slot);
  Link(slot, ListFor(e.min, e.max));
}

void QueryGrid::Remove(btCollisionObject& object) {
  if (!Holds(object)) return;
  const int slot = SlotOf(object);
  Unlink(slot);
  Entry& e = entries_[static_cast<size_t>(slot)];
  e = Entry{};
  e.next = freeSlot_;
  freeSlot_ = slot;
  object.setUserIndex3(-1);
}

void QueryGrid::Refresh(btCollisionObject& object) {
  if (!Holds(object)) return;
  const int slot = SlotOf(object);
  Entry& e = entries_[static_cast<size_t>(slot)];
  object.getCollisionShape()->getAabb(object.getWorldTransform(), e.min, e.max);
  const int list = ListFor(e.min, e.max);
  if (list == e.list) return;
  Unlink(slot);
  Link(slot, list);
}

void QueryGrid::Mark(const btCollisionObject& object, uint32_t mark) {
  if (Holds(object)) entries_[static_cast<size_t>(SlotOf(object))].mark = mark;
}

void QueryGrid::ClearMarks() {
  for (Entry& e : entries_) e.mark = 0;
}

bool QueryGrid::Holds(const btCollisionObject& object) const {
  const int slot = SlotOf(object);
  return slot >= 0 && static_cast<size_t>(slot) < entries_.size() &&
         entries_[static_cast<size_t>(slot)].object == &object;
}

}  // namespace engine::detail
