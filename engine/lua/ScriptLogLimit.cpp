#include "engine/lua/ScriptLogLimit.h"

#include <algorithm>

namespace engine {

ScriptLogLimit::Verdict ScriptLogLimit::Admit(Clock::time_point now) {
  if (started_ && now > last_) {
    const double seconds = std::chrono::duration<double>(now - last_).count();
    tokens_ = std::min<double>(burst_, tokens_ + seconds * perSecond_);
  }
  if (!started_ || now > last_) last_ = now;
  started_ = true;
  // A flood that never lets the bucket fill again is one run of drops, told once.
  if (tokens_ >= burst_) warned_ = false;
  Verdict verdict;
  if (tokens_ < 1) {
    ++dropped_;
    verdict.firstDrop = !warned_;
    warned_ = true;
    return verdict;
  }
  tokens_ -= 1;
  verdict.write = true;
  verdict.droppedBefore = dropped_;
  dropped_ = 0;
  return verdict;
}

}  // namespace engine
