#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log/Log.h"

namespace engine {
namespace {
const auto processStart = std::chrono::steady_clock::now();
// A frame longer than this (a debugger stop, a suspended laptop) is counted as this long.
constexpr double kMaxRealDelta = 0.25;
}  // namespace

double Time::RealtimeSinceStartup() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}

void Time::Advance(double realDelta) {
  ++frameCount_;
  if (fixedClock_) {
    deltaTime_ = kFixedDeltaTime;
    // From the frame count, not a running sum, so 30 frames are exactly 0.5 s.
    time_ = static_cast<double>(frameCount_) / kFixedStepsPerSecond;
  } else {
    if (!std::isfinite(realDelta)) {
      // A broken clock reading must not poison game time; said once, not every frame.
      if (!warnedNonFinite_)
        Log::Warning("frame time " + std::to_string(realDelta) + " is not a number of seconds; taken as 0");
      warnedNonFinite_ = true;
      realDelta = 0.0;
    }
    const double dt = std::clamp(realDelta, 0.0, kMaxRealDelta);
    deltaTime_ = static_cast<float>(dt);
    time_ += dt;
  }
  smoothDeltaTime_ += (deltaTime_ - smoothDeltaTime_) * 0.2f;
}

}  // namespace engine
