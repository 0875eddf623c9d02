#include "GameComponents.h"

#include "engine/assets/ComponentRegistry.h"

void RegisterGameComponents(engine::ComponentRegistry& registry) { (void)registry; }
