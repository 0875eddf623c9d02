/*
 * Runs coroutines in slices between their waits. Prepare takes over a routine's handle and lists
 * its state, Run gives it the first slice, and each suspending co_await records in that state what
 * it waits for. Tick resumes the states that are due, then drops those no longer running. The
 * state owns the coroutine frame, which is destroyed when the routine finishes or is stopped, or
 * at the latest with the state.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/BlockPool.h"
#include "engine/log/Log.h"

namespace engine {
namespace {
// Frame times are sums of 1/60 s; an exact comparison would miss a due frame by rounding.
constexpr double kTimeSlack = 1e-7;
}  // namespace

// Once the error is logged the coroutine goes on to its final suspend, so Resume finds it done and
// marks it Finished.
void Routine::promise_type::unhandled_exception() noexcept {
  std::string what = "unknown error";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("routine " + std::string(state ? state->name : std::string_view("?")) + " ended by an error: " + what);
}

void* Routine::promise_type::operator new(std::size_t size) { return detail::AllocateBlock(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { detail::FreeBlock(frame, size); }

RoutineState::~RoutineState() {
  if (handle) handle.destroy();
}

namespace detail {
void SuspendOn(Routine::Handle h, RoutineState::Wait wait) {
  RoutineState* state = h.promise().state;
  state->wait = wait;
  state->suspendedFrame = state->scheduler->Frame();
}
}  // namespace detail

void WaitSeconds::await_suspend(Routine::Handle h) const {
  detail::SuspendOn(h, RoutineState::Wait::Seconds);
  RoutineState* state = h.promise().state;
  state->resumeAt = state->scheduler->Now() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  detail::SuspendOn(h, RoutineState::Wait::Until);
  h.promise().state->until = std::move(condition);
}

void WaitRoutine::await_suspend(Routine::Handle h) const {
  detail::SuspendOn(h, RoutineState::Wait::Other);
  // Holding the other state keeps its status readable; if it is already gone, IsDue counts the
  // wait as over.
  h.promise().state->other = other.Lock();
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& state : active_) Stop(*state);
}

std::shared_ptr<RoutineState> RoutineScheduler::Prepare(Component* owner, std::string_view name, Routine routine) {
  auto state = std::allocate_shared<RoutineState>(detail::BlockAllocator<RoutineState>());
  auto known = names_.find(name);
  // Set nodes do not move, so the view into the stored name stays valid as more names are added.
  if (known == names_.end()) known = names_.emplace(name).first;
  state->name = *known;
  state->owner = owner;
  state->scheduler = this;
  state->handle = routine.Release();
  if (!state->handle) {
    state->status = RoutineStatus::Finished;
    return state;
  }
  // Awaiters reach the state through the promise, so this link must exist before the first resume.
  state->handle.promise().state = state.get();
  active_.push_back(state);
  return state;
}

void RoutineScheduler::Run(RoutineState& state) {
  if (state.IsRunning() && state.handle) Resume(state);
}

void RoutineScheduler::Stop(RoutineState& state) {
  if (state.status == RoutineStatus::Running) state.status = RoutineStatus::Stopped;
  state.until = nullptr;
  state.other.reset();
  // A routine that stops itself is still on the stack; its frame goes once it suspends.
  if (!state.resuming && state.handle) std::exchange(state.handle, {}).destroy();
}

void RoutineScheduler::Resume(RoutineState& state) {
  // The old wait is cleared before resuming, because the body may record its next one inside
  // resume().
  state.wait = RoutineState::Wait::None;
  state.until = nullptr;
  state.other.reset();
  state.resuming = true;
  state.handle.resume();
  state.resuming = false;
  if (state.status != RoutineStatus::Running || state.handle.done()) {
    if (state.status == RoutineStatus::Running) state.status = RoutineStatus::Finished;
    std::exchange(state.handle, {}).destroy();
  }
}

bool RoutineScheduler::IsDue(const RoutineState& state) const {
  // A routine that suspends during the updates of frame 7 is passed over by that frame's Tick and
  // can resume from frame 8.
  if (state.suspendedFrame >= frame_) return false;
  switch (state.wait) {
    case RoutineState::Wait::None:
    case RoutineState::Wait::NextFrame:
      return true;
    case RoutineState::Wait::Seconds:
      return now_ + kTimeSlack >= state.resumeAt;
    case RoutineState::Wait::Other:
      return !state.other || !state.other->IsRunning();
    case RoutineState::Wait::Until:
      return !state.until || state.until();
  }
  return true;
}

void RoutineScheduler::Tick(double now, uint64_t frame) {
  now_ = now;
  frame_ = frame;
  // Index loop: routines started while ticking are appended and wait for a later frame anyway.
  for (size_t i = 0; i < active_.size(); ++i) {
    // This refers to the state itself, not the vector element, so it stays valid if a routine
    // started inside Resume makes active_ grow.
    RoutineState& state = *active_[i];
    if (state.IsRunning() && IsDue(state)) Resume(state);
  }
  std::erase_if(active_, [](const std::shared_ptr<RoutineState>& s) { return !s->IsRunning(); });
}

}  // namespace engine
