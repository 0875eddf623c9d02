/*
 * Animates local position, scale or rotation from a pool of records addressed by slot and
 * generation. The starting methods call Create and then fill in the goal. Tick hands live records
 * to Advance, which counts down the delay, reads the start value through Begin, steps over
 * finished loops and writes the result with Apply. Every way of ending a tween goes through Free,
 * which returns the slot for reuse.
 */
#include "engine/tween/TweenService.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {
TweenService::TweenService(Engine& engine) : engine_(engine) { engine.AddStageHandler(Stage::Tweens, *this); }

TweenService::~TweenService() { engine_.RemoveStageHandler(Stage::Tweens, *this); }

void TweenService::RunStage(Stage stage) { Tick(engine_.time().DeltaTime()); }

TweenHandle TweenService::Create(Channel channel, Transform& target, float duration) {
  uint32_t slot;
  if (free_.empty()) {
    slot = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  } else {
    slot = free_.back();
    free_.pop_back();
  }
  Record& r = records_[slot];
  r.active = true;
  r.started = false;
  // Marks the tick of creation, so a tween started by a callback during Tick is skipped until the
  // next one.
  r.bornTick = tick_;
  r.channel = channel;
  r.axes = glm::bvec3(true);
  r.target = &target.gameObject();
  // Negative and NaN durations become 0, which Advance finishes in a single step.
  r.duration = duration > 0.0f ? duration : 0.0f;
  r.delay = r.elapsed = 0.0f;
  r.loops = 1;
  r.loopsDone = 0;
  r.loopType = LoopType::Restart;
  r.ease = Ease::Linear;
  ++active_;
  return TweenHandle(this, slot, r.generation);
}

TweenHandle TweenService::MoveLocal(Transform& target, glm::vec3 to, float duration) {
  TweenHandle handle = Create(Channel::Position, target, duration);
  records_[handle.slot_].to = to;
  return handle;
}

TweenHandle TweenService::MoveLocalAxis(Transform& target, int axis, float to, float duration) {
  TweenHandle handle = Create(Channel::Position, target, duration);
  // Taken only after Create, which may grow records_ and move the records.
  Record& r = records_[handle.slot_];
  r.axes = glm::bvec3(axis == 0, axis == 1, axis == 2);
  // All three components are filled, but Begin and Apply use only the one that axes selects.
  r.to = glm::vec3(to);
  return handle;
}

TweenHandle TweenService::ScaleLocal(Transform& target, glm::vec3 to, float duration) {
  TweenHandle handle = Create(Channel::Scale, target, duration);
  records_[handle.slot_].to = to;
  return handle;
}

TweenHandle TweenService::RotateLocal(Transform& target, glm::vec3 toEuler, float duration) {
  TweenHandle handle = Create(Channel::Rotation, target, duration);
  records_[handle.slot_].toRotation = EulerDegrees(toEuler);
  return handle;
}

TweenService::Record* TweenService::Find(uint32_t slot, uint32_t generation) {
  if (slot >= records_.size()) return nullptr;
  Record& r = records_[slot];
  // A reused slot has a higher generation, so a handle to its former tween finds nothing.
  return r.active && r.generation == generation ? &r : nullptr;
}

int TweenService::Stop(std::string_view id) {
  int stopped = 0;
  if (id.empty()) return 0;  // unnamed tweens are stopped by handle or target
  for (uint32_t i = 0; i < records_.size(); ++i) {
    // Free only marks the record and leaves it in place, so the indices stay valid during the
    // walk.
    if (records_[i].active && records_[i].id == id) Free(i), ++stopped;
  }
  return stopped;
}

int TweenService::StopTarget(const Transform& target) {
  int stopped = 0;
  const GameObject* obj = &target.gameObject();
  for (uint32_t i = 0; i < records_.size(); ++i) {
    if (records_[i].active && records_[i].target.Get() == obj) Free(i), ++stopped;
  }
  return stopped;
}

void TweenService::StopAll() {
  for (uint32_t i = 0; i < records_.size(); ++i) {
    if (records_[i].active) Free(i);
  }
}

int TweenService::ActiveCount() const { return active_; }

int TweenService::ActiveCount(std::string_view id) const {
  int count = 0;
  // Unlike Stop, an empty id matches here and counts the unnamed tweens.
  for (const Record& r : records_) count += r.active && r.id == id ? 1 : 0;
  return count;
}

void TweenService::Tick(float dt) {
  // Written as a negation so that NaN is turned away along with negative steps; a step of 0 still
  // runs.
  if (!(dt >= 0.0f)) return;
  ++tick_;
  // Callbacks may start tweens; those wait for the next tick, even when they reuse a freed slot.
  for (uint32_t i = 0; i < records_.size(); ++i) {
    if (records_[i].active && records_[i].bornTick != tick_) Advance(i, dt);
  }
}

void TweenService::Advance(uint32_t slot, float dt) {
  Record& r = records_[slot];
  GameObject* obj = r.target.Get();
  if (!obj) return Free(slot);
  Transform& t = obj->transform();
  if (r.delay > 0.0f) {
    r.delay -= dt;
    if (r.delay > 0.0f) return;
    // With 0.25 s of delay left and a step of 0.375 s, delay becomes -0.125 and the tween starts
    // 0.125 s in.
    dt = -r.delay;  // the part of the step past the delay plays at once
    r.delay = 0.0f;
  }
  if (!r.started) Begin(r, t);
  r.elapsed += dt;
  // A long step may cross several loops: with duration 1, three loops and elapsed 2.5, two loops
  // are counted off and the third is shown at 0.5.
  while (r.elapsed >= r.duration) {
    if (r.loops >= 0 && r.loopsDone + 1 >= r.loops) {
      // Lands exactly on the end of the last loop, dropping any time left over. For a two-loop
      // yoyo that loop is number 1, which runs backward and ends at the start value.
      Apply(r, t, r.loopsDone, 1.0f);
      return Complete(slot);
    }
    // A loop of no length would never let time pass; play it once.
    if (r.duration <= 0.0f) {
      Apply(r, t, 0, 1.0f);
      return Complete(slot);
    }
    r.elapsed -= r.duration;
    ++r.loopsDone;
    if (r.loopType == LoopType::Incremental) NextLoop(r);
  }
  // The duration is above 0 here, since a zero-length tween has already returned from inside the
  // loop.
  Apply(r, t, r.loopsDone, r.elapsed / r.duration);
}

void TweenService::Begin(Record& r, Transform& t) {
  r.started = true;
  switch (r.channel) {
    case Channel::Position:
      r.from = t.LocalPosition();
      break;
    case Channel::Scale:
      r.from = t.LocalScale();
      break;
    case Channel::Rotation:
      r.fromRotation = t.LocalRotation();
      return;
  }
  // The mask weights are 0 or 1, so an axis that is switched off gets its own start value as goal
  // and a change of 0.
  const glm::vec3 target = glm::mix(r.from, r.to, glm::vec3(r.axes));
  r.change = target - r.from;
}

void TweenService::NextLoop(Record& r) {
  if (r.channel == Channel::Rotation) {
    // The turn from start to goal is applied once more on top of the goal; normalising keeps
    // rounding errors from building up over many loops.
    const glm::quat step = r.toRotation * glm::inverse(r.fromRotation);
    r.fromRotation = r.toRotation;
    r.toRotation = glm::normalize(step * r.toRotation);
    return;
  }
  // Only the start moves, as Apply adds change to it: 0 to 10 is followed by 10 to 20.
  r.from += r.change;
}

void TweenService::Apply(const Record& r, Transform& t, int loop, float progress) {
  // A yoyo plays its odd loops backwards in time, so the ease mirrors too.
  const bool backward = r.loopType == LoopType::Yoyo && loop % 2 == 1;
  const float e = EaseValue(r.ease, backward ? 1.0f - progress : progress);
  switch (r.channel) {
    case Channel::Position: {
      const glm::vec3 value = r.from + r.change * e;
      // Axes outside the mask are written back with their current value, which keeps changes other
      // code made to them meanwhile.
      t.SetLocalPosition(glm::mix(t.LocalPosition(), value, glm::vec3(r.axes)));
      break;
    }
    case Channel::Scale:
      t.SetLocalScale(r.from + r.change * e);
      break;
    case Channel::Rotation:
      t.SetLocalRotation(glm::slerp(r.fromRotation, r.toRotation, e));
      break;
  }
}

void TweenService::Complete(uint32_t slot) {
  // The callback is moved out and the slot freed before the call, as the callback may start tweens
  // that reuse this slot or move the records. By then the tween's own handle is already inactive.
  std::function<void()> callback = std::move(records_[slot].onComplete);
  Free(slot);
  if (callback) callback();
}

void TweenService::Free(uint32_t slot) {
  Record& r = records_[slot];
  // Keeps a slot from entering free_ twice, which would give two tweens the same record.
  if (!r.active) return;
  r.active = false;
  ++r.generation;
  r.target.Reset();
  r.id.clear();
  r.onComplete = nullptr;
  free_.push_back(slot);
  --active_;
}

}  // namespace engine
