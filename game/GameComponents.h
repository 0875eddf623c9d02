#pragma once

namespace engine {
class ComponentRegistry;
}

/// Makes every game component and layer that scene and template files name known to the engine.
void RegisterGameComponents(engine::ComponentRegistry& registry);
