/*
 * Keeps the name of the playing state and restarts its clock only when a trigger names a different
 * state.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Engine.h"

namespace engine {

void Animator::Awake() {
  if (state_.empty()) state_ = initialState;
}

void Animator::SetTrigger(std::string_view trigger) {
  ++triggers_;
  if (state_ == trigger) return;
  state_ = std::string(trigger);
  stateStart_ = gameObject().engine().time().TimeSinceStart();
}

}  // namespace engine
