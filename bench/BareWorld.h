#pragma once
// A physics library alone, replaying the velocity changes the game applied step by step.
#include <glm/glm.hpp>

namespace bench {

class BareWorld {
 public:
  virtual ~BareWorld() = default;
  /// One 1/60 s step after giving body i the velocity change changes[i].
  virtual void Step(const glm::vec3* changes) = 0;
  virtual int BodyCount() const = 0;
};

}  // namespace bench
