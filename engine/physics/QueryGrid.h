#pragma once
// A uniform grid over the ground plane (x and z) of a bounded world, listing the objects in play by
// where their bounds stand, to answer the world's sphere, box and ray queries: kept up by one cell
// check per moving object per step, where a tree would rebalance. Objects too large for the grid are
// listed apart and looked at by every query. Physics-internal.
#include <LinearMath/btVector3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

class btCollisionObject;

namespace engine::detail {

class QueryGrid {
 public:
  QueryGrid(const btVector3& worldMin, const btVector3& worldMax);

  /// Lists the object by its shape's bounds where Bullet has it now.
  void Insert(btCollisionObject& object);
  void Remove(btCollisionObject& object);
  /// Follows the object to where Bullet has it now.
  void Refresh(btCollisionObject& object);
  bool Holds(const btCollisionObject& object) const;
  /// Tags a listed object for the queries that pass by what carries their tag.
  void Mark(const btCollisionObject& object, uint32_t mark);
  void ClearMarks();

  /// Calls visit(btCollisionObject&, bounds min, bounds max) for every listed object whose bounds overlap
  /// the box, cell by cell from the box's edge inward and then the large ones, until it returns false;
  /// objects tagged passBy (when not 0) are passed by.
  template <class Visit>
  void ForEachInBox(const btVector3& boxMin, const btVector3& boxMax, Visit&& visit, uint32_t passBy = 0) const;

 private:
  struct Entry {
    btCollisionObject* object = nullptr;
    btVector3 min{0, 0, 0};
    btVector3 max{0, 0, 0};
    int list = -1;  // the cell, or largeList_; for a free slot, -1
    int prev = -1;
    int next = -1;  // within its list; for a free slot, the next free one
    uint32_t mark = 0;
  };

  int ListFor(const btVector3& min, const btVector3& max);
  int CellX(float x) const;
  int CellZ(float z) const;
  void Link(int slot, int list);
  void Unlink(int slot);
  static bool Overlap(const Entry& e, const btVector3& boxMin, const btVector3& boxMax) {
    return e.min.x() <= boxMax.x() && e.max.x() >= boxMin.x() && e.min.z() <= boxMax.z() && e.max.z() >= boxMin.z() &&
           e.min.y() <= boxMax.y() && e.max.y() >= boxMin.y();
  }

  btVector3 origin_;
  int columns_;
  int rows_;
  int largeList_;           // index of the list of large objects in heads_
  std::vector<int> heads_;  // first slot of each cell's list, then of the large objects' list; -1 empty
  std::vector<Entry> entries_;
  int freeSlot_ = -1;
  float reach_ = 0.0f;  // the largest half extent in x or z of any object listed in a cell
};

template <class Visit>
void QueryGrid::ForEachInBox(const btVector3& boxMin, const btVector3& boxMax, Visit&& visit, uint32_t passBy) const {
  // An object is listed in the cell of its centre, so the cells looked at reach out by the largest half extent.
  const int x0 = CellX(boxMin.x() - reach_), x1 = CellX(boxMax.x() + reach_);
  const int z0 = CellZ(boxMin.z() - reach_), z1 = CellZ(boxMax.z() + reach_);
  const auto visitList = [&](int list) {
    for (int slot = heads_[static_cast<size_t>(list)]; slot >= 0;) {
      const Entry& e = entries_[static_cast<size_t>(slot)];
      slot = e.next;
      if (passBy != 0 && e.mark == passBy) continue;
      if (Overlap(e, boxMin, boxMax) && !visit(*e.object, e.min, e.max)) return false;
    }
    return true;
  };
  const auto visitCell = [&](int x, int z) {
    return x < x0 || x > x1 || z < z0 || z > z1 || visitList(z * columns_ + x);
  };
  // Ring by ring from the box's edge in to its middle. Rival herds react to the first body a query meets:
  // taken nearest first, they hunted the player's herd far more than in the broadphase tree's order (60
  // seeded matches); from the edge in, the matches' outcomes stay as they were.
  const int cx = CellX((boxMin.x() + boxMax.x()) * 0.5f), cz = CellZ((boxMin.z() + boxMax.z()) * 0.5f);
  for (int r = std::max({cx - x0, x1 - cx, cz - z0, z1 - cz}); r > 0; --r) {
    for (int x = cx - r; x <= cx + r; ++x) {
      if (!visitCell(x, cz - r) || !visitCell(x, cz + r)) return;
    }
    for (int z = cz - r + 1; z <= cz + r - 1; ++z) {
      if (!visitCell(cx - r, z) || !visitCell(cx + r, z)) return;
    }
  }
  if (!visitCell(cx, cz)) return;
  visitList(largeList_);
}

}  // namespace engine::detail
