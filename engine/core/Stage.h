#pragma once
// The named stages of a frame, in the order MainLoop.cpp runs them. Modules above core (UI, physics,
// tweens, audio, render, scenes) plug handlers into the stages that are theirs.
#include <span>
#include <string_view>

namespace engine {

enum class Stage {
  Time,         // advance the clock
  Input,        // fix this frame's touches and mouse
  UIEvents,     // pointer dispatch to widgets, so a press on a button never also steers
  FixedSteps,   // fixed physics steps, each followed by its contact callbacks
  Starts,       // before-first-frame hooks of new components
  Updates,      // every-frame hooks
  Routines,     // timed routines due this frame
  Tweens,       // tweened values
  LateUpdates,  // late every-frame hooks
  Destruction,  // objects and components destroyed during the frame go
  SceneChange,  // a scene load asked for during the frame
  Audio,        // sound follows what the frame decided
  Render,       // reads the scene, never changes it
};

inline constexpr int kStageCount = static_cast<int>(Stage::Render) + 1;

/// The stages in the order every frame runs them.
std::span<const Stage> FrameOrder();

std::string_view StageName(Stage stage);

/// Work a module does in one stage of every frame.
class StageHandler {
 public:
  virtual ~StageHandler() = default;
  virtual void RunStage(Stage stage) = 0;
};

/// The physics slot: FixedStep advances the world by dt, DispatchEvents delivers what began in it.
class FixedStepHandler {
 public:
  virtual ~FixedStepHandler() = default;
  virtual void FixedStep(float dt) = 0;
  virtual void DispatchEvents() = 0;
};

}  // namespace engine
