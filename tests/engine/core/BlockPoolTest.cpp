// The block pool must hand a freed block out again for a request of its size class, or a steady
// frame keeps reaching the heap.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/core/BlockPool.h"

namespace {

TEST(BlockPool, AFreedBlockComesBackForTheNextRequestOfItsSize) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{65}, std::size_t{200}, std::size_t{2048}}) {
    void* first = engine::detail::AllocateBlock(size);
    engine::detail::FreeBlock(first, size);
    void* again = engine::detail::AllocateBlock(size);
    EXPECT_EQ(again, first) << size << " bytes";
    engine::detail::FreeBlock(again, size);
  }
}

}  // namespace
