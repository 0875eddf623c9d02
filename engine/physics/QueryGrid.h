#pragma once
// A uniform grid over the ground plane (x and z) of a bounded world, listing the objects in play by
// where their bounds stand, to answer the world's sphere, box and ray queries: kept up by one cell
// check per moving object per step, where a tree would rebalance. Objects too large for the grid are
// listed apart and looked at by every query. Physics-internal.
#include <LinearMath/btVector3.h>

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

  /// Calls visit(btCollisionObject&) for every listed object whose bounds overlap the box, cell by cell
  /// and then the large ones, until it returns false.
  template <class Visit>
  void ForEachInBox(const btVector3& boxMin, const btVector3& boxMax, Visit&& visit) const;

 private:
  struct Entry {
    btCollisionObject* object = nullptr;
    btVector3 min{0, 0, 0};
    btVector3 max{0, 0, 0};
    int list = -1;  // the cell, or largeList_; for a free slot, -1
    int prev = -1;
    int next = -1;  // within its list; for a free slot, the next free one
  };

  int ListFor(const btVector3& min, const btVector3& max);
  int CellX(float x) const;
  int CellZ(float z) const;
  void Link(int slot, int list);
  void Unlink(int slot);
  static bool Overlap(const Entry& e, const btVector3& boxMin, const btVector3& boxMax);

  btVector3 origin_;
  int columns_;
  int rows_;
  int largeList_;            // index of the list of large objects in heads_
  std::vector<int> heads_;   // first slot of each cell's list, then of the large objects' list; -1 empty
  std::vector<Entry> entries_;
  int freeSlot_ = -1;
  float reach_ = 0.0f;       // the largest half extent in x or z of any object listed in a cell
};

template <class Visit>
void QueryGrid::ForEachInBox(const btVector3& boxMin, const btVector3& boxMax, Visit&& visit) const {
  // An object is listed in the cell of its centre, so the cells looked at reach out by the largest half extent.
  const int x0 = CellX(boxMin.x() - reach_), x1 = CellX(boxMax.x() + reach_);
  const int z0 = CellZ(boxMin.z() - reach_), z1 = CellZ(boxMax.z() + reach_);
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      for (int slot = heads_[static_cast<size_t>(z * columns_ + x)]; slot >= 0;) {
        const Entry& e = entries_[static_cast<size_t>(slot)];
        slot = e.next;
        if (Overlap(e, boxMin, boxMax) && !visit(*e.object)) return;
      }
    }
  }
  for (int slot = heads_[static_cast<size_t>(largeList_)]; slot >= 0;) {
    const Entry& e = entries_[static_cast<size_t>(slot)];
    slot = e.next;
    if (Overlap(e, boxMin, boxMax) && !visit(*e.object)) return;
  }
}

}  // namespace engine::detail
