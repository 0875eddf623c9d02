#pragma once
// How many log lines scripts may write: a burst at once, then a steady rate (a token bucket), so that a
// loop of game.log or of failing listeners cannot flood the log file.
#include <chrono>
#include <cstdint>

namespace engine {

class ScriptLogLimit {
 public:
  using Clock = std::chrono::steady_clock;
  ScriptLogLimit(int burst, int perSecond) : burst_(burst), perSecond_(perSecond), tokens_(burst) {}

  struct Verdict {
    bool write = false;
    int64_t droppedBefore = 0;  // lines refused since the last one written
    bool firstDrop = false;     // the first refusal since the bucket was last full
  };
  /// Whether a line offered at now may be written.
  Verdict Admit(Clock::time_point now);

  int Burst() const { return burst_; }
  int PerSecond() const { return perSecond_; }

 private:
  int burst_;
  int perSecond_;
  double tokens_;
  Clock::time_point last_{};
  bool started_ = false;
  int64_t dropped_ = 0;
  bool warned_ = false;
};

}  // namespace engine
