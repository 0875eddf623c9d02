#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pool/ObjectPool.h"

namespace engine {

class Engine;
class Transform;

/// Every pool of the loaded scenes, by name.
class PoolManager {
 public:
  /// The pool of that name, or null.
  ObjectPool* Get(std::string_view name);
  /// A new empty pool under name, replacing any pool of that name.
  ObjectPool& Create(Engine& engine, std::string name, Transform& home);
  /// Every pool's name, sorted.
  std::vector<std::string> Names() const;
  /// Drops the pool of that name with every object record it keeps; the objects stay in the scene.
  void Remove(std::string_view name);

 private:
  std::map<std::string, std::unique_ptr<ObjectPool>, std::less<>> pools_;
};

}  // namespace engine
