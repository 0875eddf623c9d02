#pragma once
// Plays a replay back into an engine: before each frame, what the recorded run took in before that
// frame goes in again, and the window's own mouse is sealed out.
#include <cstdint>
#include <optional>

#include "dinoherd/ReplayFile.h"

namespace engine {
class Engine;
}

namespace dinoherd {

class ReplayFeed {
 public:
  explicit ReplayFeed(Replay replay) : replay_(std::move(replay)) {}
  ReplayFeed(const ReplayFeed&) = delete;
  ReplayFeed& operator=(const ReplayFeed&) = delete;

  const Replay& Recorded() const { return replay_; }
  /// Takes over the engine's input and screen; before its first frame.
  void Attach(engine::Engine& engine);

  struct Frame {
    /// The frame's time on the real clock (the fixed step on the fixed clock).
    double frameTime = 0.0;
    /// The recorded run had no such frame: nothing went in and the run should end.
    bool beyondTheEnd = false;
    /// The player quit the recorded run after this frame.
    bool quitAfter = false;
  };
  /// Before the next frame: its recorded calls, screen and pause go in.
  Frame BeforeFrame();

 private:
  Replay replay_;
  engine::Engine* engine_ = nullptr;
  size_t next_ = 0;
  engine::Screen screen_;
};

}  // namespace dinoherd
