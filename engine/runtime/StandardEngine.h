#pragma once
// The standard engine: core with every module installed — the component registry with the engine's
// file-visible components, built-in resources, scenes, pools, physics, cameras, UI, tweens, audio and the
// lists of what is to be drawn — and their stages plugged into the frame. The game, its tests and its
// benchmarks all start from here; drawing is the window's (engine/render), so nothing here needs GL.
// Depends on: core, assets, pool, physics, camera, animation, ui, tween, audio, host, visual.
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

class ComponentRegistry;

/// A new engine with every standard module installed.
std::unique_ptr<Engine> CreateStandardEngine(EngineOptions options);
/// Installs the standard modules into an engine that has none yet.
void InstallStandardModules(Engine& engine);
/// The engine's own file-visible components (pools, physics, cameras, animators, UI widgets, looks).
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
