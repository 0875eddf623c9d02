#pragma once
// Counts heap allocations of the whole program; the benchmark that includes AllocationCounter.cpp
// replaces the global operator new and Bullet's allocation hooks to feed it.
#include <atomic>
#include <cstdint>

namespace bench {

inline std::atomic<uint64_t> allocationCount{0};

inline uint64_t Allocations() { return allocationCount.load(std::memory_order_relaxed); }

}  // namespace bench
