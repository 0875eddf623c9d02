/*
 * Plays one configurable tween on the component's own transform. Play tags the tween with an id
 * built from the instance id, which lets a replay or OnDisable stop this component's tween and
 * leave others on the same transform running.
 */
#include "ui/TweenAnimation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenService.h"

void TweenAnimation::OnEnable() {
  if (autoPlay) Play();
}

void TweenAnimation::OnDisable() { gameObject().engine().Get<engine::TweenService>().Stop(TweenId()); }

std::string TweenAnimation::TweenId() const { return "TweenAnimation" + std::to_string(InstanceId()); }

float TweenAnimation::Spread(float base, float range) {
  // A zero range returns early and draws no random number.
  if (range == 0.0f) return base;
  return base + gameObject().engine().random().Range(-range, range);
}

void TweenAnimation::Play() {
  auto& tweens = gameObject().engine().Get<engine::TweenService>();
  const std::string id = TweenId();
  tweens.Stop(id);
  engine::Transform& target = transform();
  // A spread wider than its base can go negative: 0.2 with a range of 0.5 reaches down to -0.3,
  // which becomes 0.
  const float duration = std::max(0.0f, Spread(useTime, useTimeRandomRange));
  engine::TweenHandle handle;
  switch (tweenType) {
    case TweenType::Move:
      // The start value is applied before any delay, so the object waits at begin.
      target.SetLocalPosition(begin);
      handle = tweens.MoveLocal(target, end, duration);
      break;
    case TweenType::Rotate:
      // The same Euler order as the target, so the turn starts where begin says.
      target.SetLocalEulerAngles(begin);
      // The end value is relative here: begin 90 with end 45 turns to 135.
      handle = tweens.RotateLocal(target, begin + end, duration);
      break;
    case TweenType::Scale:
      target.SetLocalScale(begin);
      handle = tweens.ScaleLocal(target, end, duration);
      break;
  }
  handle.SetDelay(std::max(0.0f, Spread(delayTime, dalayRandomRange)))
      .SetLoops(loopTimes, looptype)
      .SetEase(easeType)
      .SetId(id);
}

void TweenAnimation::Stop() { gameObject().engine().Get<engine::TweenService>().StopTarget(transform()); }
