#pragma once

namespace engine {

/// Ease curves; files store the number. Each family comes as in, out and in-out.
enum class Ease {
  Linear = 0,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// The eased progress at t (clamped to 0..1): 0 at 0 and 1 at 1 for every curve; back and elastic
/// curves overshoot in between.
float EaseValue(Ease ease, float t);

}  // namespace engine
