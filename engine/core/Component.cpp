#include "engine/core/Component.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

Component::~Component() { StopAllRoutines(); }

Transform& Component::transform() const { return owner_->transform(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  owner_->engine().OnEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(std::string_view name, Routine routine) {
  if (!owner_->ActiveInHierarchy() || destroyQueued_ || !IsAlive()) {
    Log::Warning("routine " + std::string(name) + " not started: " + owner_->name + " is inactive");
    return {};
  }
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return !s->IsRunning(); });
  RoutineScheduler& scheduler = owner_->engine().routines();
  auto state = scheduler.Prepare(this, name, std::move(routine));
  // Listed before its first slice, so that a stop or a deactivation during that slice reaches it.
  if (state->IsRunning()) routines_.push_back(state);
  scheduler.Run(*state);
  return RoutineHandle(state);
}

// A stopped routine's frame unwinds inside Stop, and what it holds may start or stop routines of
// this component: the list is never walked while it can change.
void Component::StopRoutine(std::string_view name) {
  std::vector<std::shared_ptr<RoutineState>> named;
  for (const auto& state : routines_) {
    if (state->name == name && state->IsRunning()) named.push_back(state);
  }
  for (const auto& state : named) RoutineScheduler::Stop(*state);
}

void Component::StopAllRoutines() {
  std::vector<std::shared_ptr<RoutineState>> stopping = std::exchange(routines_, {});
  for (const auto& state : stopping) RoutineScheduler::Stop(*state);
  // A pooled object stops its routines each time it goes back: its next start should find the room.
  if (routines_.empty()) {
    stopping.clear();
    routines_.swap(stopping);
  }
}

int Component::RunningRoutineCount(std::string_view name) const {
  return static_cast<int>(std::count_if(routines_.begin(), routines_.end(),
                                        [name](const auto& s) { return s->IsRunning() && s->name == name; }));
}

}  // namespace engine
