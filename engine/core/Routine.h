#pragma once
// Timed routines: C++20 coroutines that suspend on a wait and resume between frames.
// A routine is started by name on a component (Component::StartRoutine) and resumed by the
// RoutineScheduler during the routine phase of the frame; it never resumes in the frame it suspended.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

/// The return type of a timed routine: `Routine IEWalk() { co_await WaitSeconds(1); }`.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    // Frames come from the engine's block pool: routines start and end at a steady rate.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

enum class RoutineStatus { Running, Finished, Stopped };

/// What one started routine is doing; owned by the scheduler and by the owner component's list.
struct RoutineState {
  enum class Wait { None, Seconds, NextFrame, Other, Until };

  std::string_view name;  // kept by the scheduler's name table
  Component* owner = nullptr;
  RoutineScheduler* scheduler = nullptr;
  Routine::Handle handle;
  RoutineStatus status = RoutineStatus::Running;
  bool resuming = false;

  Wait wait = Wait::None;
  uint64_t suspendedFrame = 0;
  double resumeAt = 0.0;
  std::shared_ptr<RoutineState> other;
  std::function<bool()> until;

  ~RoutineState();
  bool IsRunning() const { return status == RoutineStatus::Running; }
};

/// A checked handle on a started routine; it never keeps the routine alive.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool IsRunning() const {
    auto s = state_.lock();
    return s && s->IsRunning();
  }
  std::shared_ptr<RoutineState> Lock() const { return state_.lock(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

namespace detail {
void SuspendOn(Routine::Handle h, RoutineState::Wait wait);
}

/// Resumes on the first frame whose game time is at or after now + seconds.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, RoutineState::Wait::NextFrame); }
  void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

/// Resumes in the first later frame after the other routine has finished or been stopped.
struct WaitRoutine {
  RoutineHandle other;
  explicit WaitRoutine(RoutineHandle h) : other(std::move(h)) {}
  bool await_ready() const noexcept { return !other.IsRunning(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

/// Resumes once the future holds a value (or an error); read it with get() afterwards.
template <class T>
WaitUntil WaitFuture(const std::shared_future<T>& future) {
  return WaitUntil([future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

/// Runs started routines; one per engine.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  /// A tracked routine that has not run yet; Run gives it its first slice.
  std::shared_ptr<RoutineState> Prepare(Component* owner, std::string_view name, Routine routine);
  /// Runs a prepared routine until its first wait.
  void Run(RoutineState& state);
  static void Stop(RoutineState& state);
  /// Resumes every routine whose wait is over; called once per frame by the main loop.
  void Tick(double now, uint64_t frame);
  double Now() const { return now_; }
  uint64_t Frame() const { return frame_; }
  size_t ActiveCount() const { return active_.size(); }
  void SetClock(double now, uint64_t frame) {
    now_ = now;
    frame_ = frame;
  }

 private:
  static void Resume(RoutineState& state);
  bool IsDue(const RoutineState& state) const;

  std::vector<std::shared_ptr<RoutineState>> active_;
  std::set<std::string, std::less<>> names_;  // routine names, stored once
  double now_ = 0.0;
  uint64_t frame_ = 0;
};

}  // namespace engine
