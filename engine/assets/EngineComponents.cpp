/*
 * Makes Pool known to scene and template files, with three fields they can set by name.
 */
#include "engine/assets/ComponentRegistry.h"
#include "engine/pool/Pool.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<Pool>("Pool")
      .Field("poolName", &Pool::poolName)
      .Field("templates", &Pool::templates)
      .Field("preload", &Pool::preload);
}

}  // namespace engine
