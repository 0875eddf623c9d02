#pragma once
#include <chrono>
#include <functional>

namespace engine {

/// Keeps a window's frames to a rate: at the end of each frame it sleeps until that frame's time is
/// up, counting turns from the first frame so the rate holds on average. A frame late by more than a
/// whole turn starts the count afresh, so a stall is not followed by a burst. At rate 0 it never waits.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  /// The clock and the sleep it uses; the real ones unless a test gives its own.
  struct Timing {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };

  explicit FramePacer(int framesPerSecond, Timing timing = {});
  /// Ends a frame: waits until the next one's turn.
  void EndFrame();
  /// All the time spent waiting so far.
  Clock::duration Waited() const { return waited_; }

 private:
  Clock::duration turn_;
  Timing timing_;
  Clock::time_point next_{};
  bool started_ = false;
  Clock::duration waited_{};
};

}  // namespace engine
