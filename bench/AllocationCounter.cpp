/*
 * Sends the program's heap allocations through counting wrappers over malloc and aligned_alloc.
 * The operator new forms and Bullet's hook each add one to the shared bench::allocationCount;
 * frees are not counted. Reading the counter before and after some work gives the work's
 * allocations as the difference.
 */
#include "AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <new>

namespace {
void* CountedAlloc(std::size_t size) {
  bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would pass for a failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
  bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  const std::size_t alignment = static_cast<std::size_t>(align);
  // Rounds up to a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 = 128.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
  throw std::bad_alloc();
}
// Bullet allocates through hooks of its own, past operator new.
void* CountedBulletAlloc(size_t size) {
  bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}

// Installs the hook during static initialization, before main runs.
const bool bulletCounted = [] {
  btAlignedAllocSetCustom(CountedBulletAlloc, std::free);
  return true;
}();
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void* operator new(std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
// free releases both malloc and aligned_alloc blocks, so the delete forms can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
