/*
 * Looks the pool up by name once, then keeps a reference to the component beside it and asks that
 * component for the pool at each use.
 */
#include "arena/ArenaPool.h"

#include "engine/core/Engine.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/Pool.h"
#include "engine/pool/PoolManager.h"

ArenaPool ArenaPool::Find(engine::Engine& engine) {
  ArenaPool found;
  engine::ObjectPool* pool = engine.Get<engine::PoolManager>().Get(kName);
  // The pool waits under its component's own object.
  if (pool) found.owner_ = pool->transform().gameObject().GetComponent<engine::Pool>();
  // Stays empty when no pool has that name or its object has no Pool component.
  return found;
}

engine::ObjectPool* ArenaPool::Get() const {
  engine::Pool* owner = owner_.Get();
  return owner ? owner->pool() : nullptr;
}
