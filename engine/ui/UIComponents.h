#pragma once

namespace engine {

class ComponentRegistry;

/// Makes the UI components and their fields visible to scene and template files.
void RegisterUIComponents(ComponentRegistry& registry);

}  // namespace engine
