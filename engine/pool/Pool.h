#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ObjectPool;

/// Scene component that sets up a named pool from template paths under the built-in resources;
/// each template is taken by its file name ("Prefabs/MemberDinasour" is taken as "MemberDinasour").
class Pool : public Component {
 public:
  std::string poolName;
  std::vector<std::string> templates;
  /// Idle objects to build per template at scene start, in the order of templates (missing entries: 0).
  std::vector<int> preload;

  void Awake() override;
  void OnDestroy() override;
  ObjectPool* pool() const { return pool_; }

 private:
  ObjectPool* pool_ = nullptr;
};

}  // namespace engine
