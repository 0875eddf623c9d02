#pragma once
#include <cstdint>

namespace engine {

/// Frame times. A fixed clock advances exactly one step per frame (headless runs and tests);
/// the real clock takes the measured wall time of each frame.
class Time {
 public:
  static constexpr int kFixedStepsPerSecond = 60;
  static constexpr float kFixedDeltaTime = 1.0f / kFixedStepsPerSecond;

  explicit Time(bool fixedClock) : fixedClock_(fixedClock) {}

  /// Seconds the current frame covers.
  float DeltaTime() const { return deltaTime_; }
  /// Frame time smoothed over recent frames.
  float SmoothDeltaTime() const { return smoothDeltaTime_; }
  /// Game time at the start of the current frame.
  double TimeSinceStart() const { return time_; }
  /// Wall time since the engine was created.
  double RealtimeSinceStartup() const;
  uint64_t FrameCount() const { return frameCount_; }
  bool IsFixedClock() const { return fixedClock_; }

  /// Starts the next frame; realDelta is ignored by the fixed clock. A NaN or infinite realDelta
  /// counts as 0 (with one warning per clock).
  void Advance(double realDelta);

 private:
  bool fixedClock_;
  float deltaTime_ = 0.0f;
  float smoothDeltaTime_ = kFixedDeltaTime;
  double time_ = 0.0;
  double realTime_ = 0.0;
  uint64_t frameCount_ = 0;
  bool warnedNonFinite_ = false;
};

}  // namespace engine
