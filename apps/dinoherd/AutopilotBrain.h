#pragma once
// What the autopilot wants to do, decided from what a player would see on screen: head for the
// best food (wanderers, herds it can swallow), away from herds that would swallow it, off the walls.
#include <glm/glm.hpp>

#include <optional>
#include <vector>

#include "engine/core/Random.h"

namespace dinoherd {

struct SeenBody {
  enum class Kind { Wanderer, HerdMember, HerdLeader };
  Kind kind = Kind::Wanderer;
  glm::vec3 position{0.0f};
  int herdBodies = 0;  // bodies of the herd it belongs to (0 for wanderers)
  glm::vec3 velocity{0.0f};
};

struct Situation {
  glm::vec3 leaderPosition{0.0f};
  glm::vec3 heading{0, 0, 1};
  int ownBodies = 1;
  float ownSpeed = 10.0f;
  /// Where the food chased at the last decision was; it keeps the chase steady.
  std::optional<glm::vec3> lastTarget;
  float arenaHalfSize = 250.0f;
  std::vector<SeenBody> seen;
};

struct AutopilotStyle {
  float sightRange = 180.0f;
  float dangerRange = 45.0f;
  float wallMargin = 35.0f;
  /// How much a threat outweighs food at the same distance; lower plays bolder.
  float caution = 1.5f;
  /// Degrees of random wobble added to every decision.
  float wobbleDegrees = 2.0f;
  /// Extra cost of food behind the herd, per unit of (1 - cos) of the turn to it.
  float turnCost = 0.6f;
};

struct Decision {
  glm::vec3 heading{0, 0, 1};       // unit length, y = 0
  std::optional<glm::vec3> target;  // the food chased, if any
};

class AutopilotBrain {
 public:
  explicit AutopilotBrain(AutopilotStyle style = {}) : style_(style) {}

  /// The wanted heading in the horizontal plane and the food it goes for.
  Decision Decide(const Situation& situation, engine::Random& random) const;
  glm::vec3 ChooseHeading(const Situation& situation, engine::Random& random) const {
    return Decide(situation, random).heading;
  }

 private:
  glm::vec3 Attraction(const Situation& situation, std::optional<glm::vec3>& target) const;
  glm::vec3 Repulsion(const Situation& situation) const;
  glm::vec3 WallPush(const Situation& situation) const;

  AutopilotStyle style_;
};

}  // namespace dinoherd
