#pragma once

namespace engine {
class Engine;
}

/// Makes every game component and layer that scene and template files name known to the engine, and
/// gives the engine the game's root (its fresh game state), which the classes' Instance accessors then see.
void RegisterGameComponents(engine::Engine& engine);
