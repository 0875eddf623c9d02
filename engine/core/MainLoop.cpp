// The one frame order of the engine. Tests and the game rely on it; change it only here.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"

namespace engine {
namespace {
// The real clock may owe several physics steps after a slow frame; more than this are dropped.
constexpr int kMaxPhysicsStepsPerFrame = 5;
// Start hooks may create objects whose own Start belongs to the same frame; this bounds runaway chains.
constexpr int kMaxStartRounds = 16;
}  // namespace

void Engine::RunFrame(double realDelta) {
  inFrame_ = true;

  // 1. Advance time.
  time_.Advance(realDelta);
  routines_.SetClock(time_.TimeSinceStart(), time_.FrameCount());

  // 2. Read input fed since the last frame.
  input_.BeginFrame();

  // 3. Fixed physics steps, each followed by its collision and trigger callbacks.
  RunFixedSteps();

  // 4. Before-first-frame hooks of new components.
  RunStarts();

  // 5. Every-frame hooks.
  RunUpdates();

  // 6. Timed routines due this frame.
  routines_.Tick(time_.TimeSinceStart(), time_.FrameCount());

  // 7. Late every-frame hooks.
  RunLateUpdates();

  // 8. End-of-frame destruction, then a scene change asked for during the frame.
  FlushDestroyed();
  inFrame_ = false;
  scenes_->ApplyPendingLoad();

  // 9. Render.
  if (renderStage_) renderStage_->Render();
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame(Time::kFixedDeltaTime);
}

void Engine::RunFixedSteps() {
  if (!fixedStage_) return;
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
    fixedStage_->FixedStep(Time::kFixedDeltaTime);
    fixedStage_->DispatchEvents();
  }
}

void Engine::RunStarts() {
  for (int round = 0; round < kMaxStartRounds && !pendingStart_.empty(); ++round) {
    startWalk_.swap(pendingStart_);
    pendingStart_.clear();
    for (Component* c : startWalk_) {
      c->startQueued_ = false;
      // An object destroyed as it woke (a duplicate service) goes at the end of the frame without a first frame.
      if (c->started_ || c->destroyQueued_ || c->owner_->destroyQueued_ || !c->IsActiveAndEnabled()) continue;
      c->started_ = true;
      c->Start();
    }
    startWalk_.clear();
  }
}

void Engine::RunUpdates() {
  // A snapshot: hooks may add or destroy components while we walk.
  walk_.assign(behaviours_.begin(), behaviours_.end());
  for (Component* c : walk_) {
    if (IsTicking(*c)) c->Update();
  }
}

void Engine::RunLateUpdates() {
  walk_.assign(behaviours_.begin(), behaviours_.end());
  for (Component* c : walk_) {
    if (IsTicking(*c)) c->LateUpdate();
  }
}

bool Engine::IsTicking(const Component& c) {
  // Marked for destruction, by itself or with its object, it gets no more frame hooks.
  return c.started_ && c.enabled_ && c.owner_->activeInHierarchy_ && !c.destroyQueued_ && !c.owner_->destroyQueued_;
}

}  // namespace engine
