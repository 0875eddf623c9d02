#include "engine/pool/Pool.h"

#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolManager.h"

namespace engine {

void Pool::Awake() {
  Engine& engine = gameObject().engine();
  if (poolName.empty()) poolName = gameObject().name;
  // A second pool of the same name would replace the first under the feet of its users.
  if (engine.Get<PoolManager>().Get(poolName)) {
    Log::Error("pool " + poolName + " already exists; " + gameObject().name + " sets up none");
    return;
  }
  pool_ = &engine.Get<PoolManager>().Create(engine, poolName, transform());
  for (size_t i = 0; i < templates.size(); ++i) {
    const std::string& path = templates[i];
    // Loaded here so that a missing or malformed template is reported with the scene.
    if (!engine.Get<Resources>().LoadTemplate(path)) continue;
    const std::string name = std::filesystem::path(path).filename().string();
    pool_->AddTemplate(name, path);
    if (i < preload.size() && preload[i] > 0) pool_->Preload(name, preload[i]);
  }
}

void Pool::OnDestroy() {
  PoolManager& pools = gameObject().engine().Get<PoolManager>();
  if (pool_ && pools.Get(poolName) == pool_) pools.Remove(poolName);
  pool_ = nullptr;
}

}  // namespace engine
