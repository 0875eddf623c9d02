#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
// Ids are unique across every engine of the process, so they may name objects in shared logs.
std::atomic<uint64_t> nextId{1};
}  // namespace

Object::Object() : id_(nextId.fetch_add(1, std::memory_order_relaxed)), life_(std::make_shared<bool>(true)) {}

Object::~Object() { *life_ = false; }

}  // namespace engine
