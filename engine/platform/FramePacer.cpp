/*
 * Paces frames against a moving deadline, next_, instead of sleeping a fixed time, so oversleeping
 * in one frame shortens the next wait.
 */
#include "engine/platform/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer(int framesPerSecond, Timing timing)
    : turn_(framesPerSecond > 0
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))
                : Clock::duration::zero()),
      timing_(std::move(timing)) {
  if (!timing_.now) timing_.now = [] { return Clock::now(); };
  if (!timing_.sleepUntil) timing_.sleepUntil = [](Clock::time_point t) { std::this_thread::sleep_until(t); };
}

void FramePacer::EndFrame() {
  if (turn_ == Clock::duration::zero()) return;
  const Clock::time_point now = timing_.now();
  // With turns of 20 ms, a frame 15 ms late skips the sleep but keeps the schedule; one 25 ms late
  // restarts it from now.
  if (!started_ || now - next_ > turn_) {
    next_ = now;
    started_ = true;
  } else if (now < next_) {
    timing_.sleepUntil(next_);
    waited_ += timing_.now() - now;
  }
  next_ += turn_;
}

}  // namespace engine
