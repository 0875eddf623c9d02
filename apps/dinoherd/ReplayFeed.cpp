/*
 * Feeds recorded events into an engine one frame at a time. Attach seals the live input and sets
 * the starting screen; BeforeFrame then has to run before each engine frame, since it works out
 * which frame to feed from the engine's own count.
 */
#include "dinoherd/ReplayFeed.h"

#include "engine/core/Engine.h"

namespace dinoherd {

void ReplayFeed::Attach(engine::Engine& engine) {
  engine_ = &engine;
  engine.input().Seal(true);
  screen_ = replay_.header.screen;
  engine.screen() = screen_;
}

ReplayFeed::Frame ReplayFeed::BeforeFrame() {
  const int64_t frame = static_cast<int64_t>(engine_->time().FrameCount()) + 1;
  Frame result{.frameTime = engine::Time::kFixedDeltaTime};
  if (frame > replay_.lastFrame) return {.beyondTheEnd = true};
  // next_ carries over between calls, so each event goes in once; this needs events sorted by
  // frame, which the parser checks.
  for (; next_ < replay_.events.size() && replay_.events[next_].frame <= frame; ++next_) {
    const ReplayEvent& event = replay_.events[next_];
    switch (event.kind) {
      case ReplayEvent::Kind::Input:
        engine_->input().Replay(event.input);
        break;
      case ReplayEvent::Kind::FrameTime:
        result.frameTime = event.frameTime;
        break;
      case ReplayEvent::Kind::Screen:
        screen_ = event.screen;
        break;
      case ReplayEvent::Kind::Pause:
        engine_->NotifyApplicationPause(event.paused);
        break;
    }
  }
  // The window may have been resized meanwhile; the match keeps the screen it was played on.
  engine_->screen() = screen_;
  result.quitAfter = replay_.quit && frame == replay_.lastFrame;
  return result;
}

}  // namespace dinoherd
