#pragma once
// Recycled memory blocks in a few size classes, one free list per thread, for the small objects the
// frame creates and drops at a steady rate (routine frames and their states), so a steady frame
// allocates nothing from the heap.
#include <cstddef>
#include <new>

namespace engine::detail {

/// A block of at least size bytes; sizes above the largest class go to the heap.
void* AllocateBlock(std::size_t size);
/// Gives back a block from AllocateBlock with the same size.
void FreeBlock(void* block, std::size_t size) noexcept;

/// A standard allocator over the block pool (used with std::allocate_shared).
template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit by design
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine::detail
