#include "engine/physics/PhysicsBackend.h"

#include <atomic>

namespace engine {

namespace {
// Never reused, so a native left over from a world that is gone is never taken for a new one's.
std::atomic<uint64_t> nextGeneration{1};
}  // namespace

PhysicsBackend::PhysicsBackend() : generation_(nextGeneration++) {}

}  // namespace engine
