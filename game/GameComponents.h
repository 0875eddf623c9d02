#pragma once

namespace engine {
class Engine;
}

/// Makes every game component and layer that scene and template files name known to the engine.
void RegisterGameComponents(engine::Engine& engine);
