// The one frame order of the engine. Tests and the game rely on it; change it only here.
#include <algorithm>
#include <span>

#include "engine/core/Engine.h"

namespace engine {
namespace {
// The real clock may owe several physics steps after a slow frame; more than this are dropped.
constexpr int kMaxPhysicsStepsPerFrame = 5;
// Start hooks may create objects whose own Start belongs to the same frame; this bounds runaway chains.
constexpr int kMaxStartRounds = 16;

constexpr Stage kFrameOrder[] = {
    Stage::Time,         // 1. advance the clock
    Stage::Input,        // 2. fix the touches and mouse fed since the last frame
    Stage::UIEvents,     // 3. pointer dispatch to widgets (plugged in by the UI)
    Stage::FixedSteps,   // 4. fixed physics steps, each followed by its contact callbacks
    Stage::Starts,       // 5. before-first-frame hooks of new components
    Stage::Updates,      // 6. every-frame hooks
    Stage::Routines,     // 7. timed routines due this frame
    Stage::Tweens,       // 8. tweens (plugged in by the tween service)
    Stage::LateUpdates,  // 9. late every-frame hooks
    Stage::Destruction,  // 10. end-of-frame destruction
    Stage::SceneChange,  // 11. a scene load asked for during the frame (plugged in by the scene manager)
    Stage::Audio,        // 12. sound (plugged in by the audio module)
    Stage::Render,       // 13. reads the scene, never changes it (plugged in by the renderer)
};
static_assert(std::size(kFrameOrder) == kStageCount, "every stage has its place in the frame");
}  // namespace

std::span<const Stage> FrameOrder() { return kFrameOrder; }

// Hooks, routines and callbacks run inside it; a hook that throws still ends the frame.
class Engine::FrameScope {
 public:
  explicit FrameScope(Engine& engine) : engine_(engine) { engine_.inFrame_ = true; }
  ~FrameScope() { engine_.inFrame_ = false; }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  Engine& engine_;
};

void Engine::RunFrame(double realDelta) {
  size_t next = 0;
  {
    FrameScope frame(*this);
    for (; kFrameOrder[next] != Stage::SceneChange; ++next) RunStage(kFrameOrder[next], realDelta);
  }
  // A scene change tears down and builds whole trees, which needs the frame's walks to be over.
  for (; next < std::size(kFrameOrder); ++next) RunStage(kFrameOrder[next], realDelta);
}

void Engine::RunStage(Stage stage, double realDelta) {
  switch (stage) {
    case Stage::Time:
      time_.Advance(realDelta);
      routines_.SetClock(time_.TimeSinceStart(), time_.FrameCount());
      break;
    case Stage::Input:
      input_.BeginFrame();
      break;
    case Stage::FixedSteps:
      RunFixedSteps();
      break;
    case Stage::Starts:
      RunStarts();
      break;
    case Stage::Updates:
      RunUpdates();
      break;
    case Stage::Routines:
      routines_.Tick(time_.TimeSinceStart(), time_.FrameCount());
      break;
    case Stage::LateUpdates:
      RunLateUpdates();
      break;
    case Stage::Destruction:
      FlushDestroyed();
      break;
    case Stage::UIEvents:
    case Stage::Tweens:
    case Stage::SceneChange:
    case Stage::Audio:
    case Stage::Render:
      break;
  }
  RunHandlers(stage);
}

// Handlers added during the walk run in it; removed ones leave an empty slot until the walk ends.
class Engine::HandlerWalk {
 public:
  HandlerWalk(Engine& engine, Stage stage) : engine_(engine), stage_(stage) {
    engine_.walkingStage_ = static_cast<int>(stage);
  }
  ~HandlerWalk() {
    engine_.walkingStage_ = -1;
    std::erase(engine_.stageHandlers_[static_cast<size_t>(stage_)], nullptr);
  }
  HandlerWalk(const HandlerWalk&) = delete;
  HandlerWalk& operator=(const HandlerWalk&) = delete;

 private:
  Engine& engine_;
  Stage stage_;
};

void Engine::RunHandlers(Stage stage) {
  const auto& handlers = stageHandlers_[static_cast<size_t>(stage)];
  if (handlers.empty()) return;
  const HandlerWalk walk(*this, stage);
  for (size_t i = 0; i < handlers.size(); ++i) {
    if (StageHandler* handler = handlers[i]) handler->RunStage(stage);
  }
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame(Time::kFixedDeltaTime);
}

void Engine::RunFixedSteps() {
  if (!fixedStep_) return;
  int steps = 1;
  if (!time_.IsFixedClock()) {
    physicsAccumulator_ += time_.DeltaTime();
    steps = static_cast<int>(physicsAccumulator_ / Time::kFixedDeltaTime);
    physicsAccumulator_ -= steps * static_cast<double>(Time::kFixedDeltaTime);
    if (steps > kMaxPhysicsStepsPerFrame) {
      steps = kMaxPhysicsStepsPerFrame;
      physicsAccumulator_ = 0.0;
    }
  }
  for (int i = 0; i < steps; ++i) {
    fixedStep_->FixedStep(Time::kFixedDeltaTime);
    fixedStep_->DispatchEvents();
  }
}

void Engine::RunStarts() {
  for (int round = 0; round < kMaxStartRounds && !pendingStart_.empty(); ++round) {
    startWalk_.swap(pendingStart_);
    pendingStart_.clear();
    for (Component* c : startWalk_) {
      if (!c) continue;
      c->startQueued_ = false;
      // An object destroyed as it woke (a duplicate service) goes at the end of the frame without a first frame.
      if (c->started_ || c->destroyQueued_ || c->owner_->destroyQueued_ || !c->IsActiveAndEnabled()) continue;
      c->started_ = true;
      c->Start();
    }
    startWalk_.clear();
  }
}

// Nothing is freed while the frame runs (destruction waits for its stage), so the walks index the
// live list directly; components added meanwhile are appended and get their first update next frame.
void Engine::RunUpdates() {
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (c && IsTicking(*c)) c->Update();
  }
}

void Engine::RunLateUpdates() {
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (c && IsTicking(*c)) c->LateUpdate();
  }
}

bool Engine::IsTicking(const Component& c) {
  // Marked for destruction, by itself or with its object, it gets no more frame hooks.
  return c.started_ && c.enabled_ && c.owner_->activeInHierarchy_ && !c.destroyQueued_ && !c.owner_->destroyQueued_;
}

}  // namespace engine
