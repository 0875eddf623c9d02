/*
 * Rounds small sizes up to a multiple of 64 bytes and serves them from per-thread free lists, with
 * malloc as the fallback; larger sizes go straight to operator new. FreeBlock works out the list
 * from the size, so it needs the size given to AllocateBlock.
 */
#include "engine/core/BlockPool.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace engine::detail {
namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // blocks up to 2 KiB

struct FreeBlockNode {
  FreeBlockNode* next;
};

// Per thread, so that no lock is taken; blocks are given back on the thread that took them.
class ThreadPool {
 public:
  ~ThreadPool() {
    for (FreeBlockNode*& head : heads_) {
      while (head) std::free(std::exchange(head, head->next));
    }
  }
  void* Take(std::size_t index) {
    FreeBlockNode*& head = heads_[index];
    if (!head) return nullptr;
    return std::exchange(head, head->next);
  }
  void Give(std::size_t index, void* block) {
    // The link is stored in the free block itself, so its old contents are overwritten.
    auto* node = static_cast<FreeBlockNode*>(block);
    node->next = heads_[index];
    heads_[index] = node;
  }

 private:
  std::array<FreeBlockNode*, kClasses> heads_{};
};

thread_local ThreadPool pool;

// Sizes 1 to 64 give 0, 65 gives 1, 2048 gives 31, and 2049 gives 32, which is past the last list.
std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }
}  // namespace

void* AllocateBlock(std::size_t size) {
  const std::size_t index = ClassOf(size == 0 ? 1 : size);
  if (index >= kClasses) return ::operator new(size);
  if (void* block = pool.Take(index)) return block;
  if (void* fresh = std::malloc((index + 1) * kGranule)) return fresh;
  throw std::bad_alloc();
}

void FreeBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  const std::size_t index = ClassOf(size == 0 ? 1 : size);
  if (index >= kClasses) {
    ::operator delete(block);
    return;
  }
  pool.Give(index, block);
}

}  // namespace engine::detail
