/*
 * Adjusts or ends one tween through its slot and generation. The record is looked up afresh with
 * TweenService::Find on each call, because the service's vector may move its records as it grows.
 * Setters return the handle itself, so calls can be chained.
 */
#include "engine/tween/TweenHandle.h"

#include "engine/tween/TweenService.h"

namespace engine {

bool TweenHandle::IsActive() const { return service_ && service_->Find(slot_, generation_); }

TweenHandle& TweenHandle::SetDelay(float seconds) {
  // The comparison also turns NaN into 0. Advance tests the delay before anything else moves, so
  // setting one on a running tween pauses it.
  if (auto* r = service_ ? service_->Find(slot_, generation_) : nullptr) r->delay = seconds > 0.0f ? seconds : 0.0f;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (auto* r = service_ ? service_->Find(slot_, generation_) : nullptr) {
    r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    r->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto* r = service_ ? service_->Find(slot_, generation_) : nullptr) r->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetId(std::string_view id) {
  if (auto* r = service_ ? service_->Find(slot_, generation_) : nullptr) r->id.assign(id);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (auto* r = service_ ? service_->Find(slot_, generation_) : nullptr) r->onComplete = std::move(callback);
  return *this;
}

void TweenHandle::Stop() {
  // The lookup keeps an old handle from freeing a newer tween that has taken over the slot.
  if (service_ && service_->Find(slot_, generation_)) service_->Free(slot_);
}

}  // namespace engine
