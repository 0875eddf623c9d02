/*
 * Owns the pools and finds them by name; a pool's address holds until Remove, or a Create under
 * the same name, destroys it.
 */
#include "engine/pool/PoolManager.h"

namespace engine {

ObjectPool* PoolManager::Get(std::string_view name) {
  auto it = pools_.find(name);
  return it == pools_.end() ? nullptr : it->second.get();
}

ObjectPool& PoolManager::Create(Engine& engine, std::string name, Transform& home) {
  auto pool = std::make_unique<ObjectPool>(engine, name, home);
  // Taken before the move below, which leaves pool null.
  ObjectPool& ref = *pool;
  pools_[std::move(name)] = std::move(pool);
  return ref;
}

std::vector<std::string> PoolManager::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, pool] : pools_) names.push_back(name);
  return names;
}

void PoolManager::Remove(std::string_view name) {
  if (auto it = pools_.find(name); it != pools_.end()) pools_.erase(it);
}

}  // namespace engine
