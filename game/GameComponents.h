#pragma once

namespace engine {
class ComponentRegistry;
}

/// Makes every game component that scene and template files name known to the registry.
void RegisterGameComponents(engine::ComponentRegistry& registry);
