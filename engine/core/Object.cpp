#include "engine/core/Object.h"

namespace engine {
namespace {
uint64_t nextId = 1;
}

Object::Object() : id_(nextId++), life_(std::make_shared<bool>(true)) {}

Object::~Object() { *life_ = false; }

}  // namespace engine
