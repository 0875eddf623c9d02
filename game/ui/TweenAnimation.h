#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

enum class TweenType : int32_t { Move = 0, Rotate = 1, Scale = 2 };

/// A move, rotation or scale of its own transform, set up in a template and played whenever the
/// object is activated (with autoPlay); deactivating stops it.
class TweenAnimation : public engine::Component {
 public:
  bool autoPlay = false;
  TweenType tweenType = TweenType::Move;
  glm::vec3 begin{0.0f};
  /// The target; for Rotate, the turn added to begin.
  glm::vec3 end{0.0f};
  float useTime = 1.0f;
  float useTimeRandomRange = 0.0f;
  float delayTime = 0.0f;
  float dalayRandomRange = 0.0f;
  engine::LoopType looptype = engine::LoopType::Restart;
  int loopTimes = 1;
  engine::Ease easeType = engine::Ease::Linear;

  void OnEnable() override;
  void OnDisable() override;
  /// Applies begin at once and starts the animation, replacing this component's previous one.
  void Play();
  /// Stops every animation on this transform.
  void Stop();

 private:
  std::string TweenId() const;
  float Spread(float base, float range);
};
