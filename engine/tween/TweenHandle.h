#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/tween/Ease.h"

namespace engine {

class TweenService;

/// How a tween repeats: from the start again, back and forth, or onward by the same change each loop.
enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

/// A checked handle to one tween; calls on a tween that has ended do nothing.
class TweenHandle {
 public:
  TweenHandle() = default;

  /// True until the tween completes, is stopped or loses its target.
  bool IsActive() const;
  /// Waits this many seconds of game time before starting; the start value is read when it starts.
  TweenHandle& SetDelay(float seconds);
  /// Plays loops times (-1: for ever) repeating by type; 0 counts as 1.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& SetEase(Ease ease);
  /// Names the tween so that TweenService::Stop(id) finds it.
  TweenHandle& SetId(std::string_view id);
  /// Called once when the last loop ends; not when stopped or when the target goes.
  TweenHandle& OnComplete(std::function<void()> callback);
  /// Ends the tween where it is, without its completion callback.
  void Stop();

 private:
  friend class TweenService;
  TweenHandle(TweenService* service, uint32_t slot, uint32_t generation)
      : service_(service), slot_(slot), generation_(generation) {}

  TweenService* service_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine
