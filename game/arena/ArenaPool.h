#pragma once
// The arena's object pool "DinasourPool", held through a checked reference to the scene component
// that owns it: a pool whose scene has gone reads as none instead of dangling.
#include "engine/core/Object.h"

namespace engine {
class Engine;
class ObjectPool;
class Pool;
}  // namespace engine

class ArenaPool {
 public:
  static constexpr const char* kName = "DinasourPool";

  /// The pool of the engine's loaded scenes; none when no scene sets it up.
  static ArenaPool Find(engine::Engine& engine);

  /// The pool, or null when there is none (any more).
  engine::ObjectPool* Get() const;
  engine::ObjectPool* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  engine::Ref<engine::Pool> owner_;
};
