#include "dinoherd/AutopilotBrain.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace dinoherd {
namespace {
glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

glm::vec3 SafeNormalize(glm::vec3 v, glm::vec3 fallback) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : fallback;
}

bool IsFood(const SeenBody& body, int ownBodies) {
  if (body.kind == SeenBody::Kind::Wanderer) return true;
  // A lone leader falls to any touch; followers only to a herd with more bodies.
  if (body.kind == SeenBody::Kind::HerdLeader) return body.herdBodies < 2 || body.herdBodies < ownBodies;
  return body.herdBodies < ownBodies;
}

bool IsThreat(const SeenBody& body, int ownBodies) {
  return body.kind != SeenBody::Kind::Wanderer && body.herdBodies >= ownBodies && body.herdBodies >= 2;
}
}  // namespace

glm::vec3 AutopilotBrain::Attraction(const Situation& s) const {
  // The nearest food, with whole herds worth a longer walk than a single wanderer.
  float best = std::numeric_limits<float>::max();
  glm::vec3 target(0.0f);
  for (const SeenBody& body : s.seen) {
    if (!IsFood(body, s.ownBodies)) continue;
    const float distance = glm::length(Flat(body.position - s.leaderPosition));
    if (distance > style_.sightRange) continue;
    const float worth = body.kind == SeenBody::Kind::Wanderer ? 1.0f : 1.0f + 0.1f * static_cast<float>(body.herdBodies);
    const float score = distance / worth;
    if (score < best) {
      best = score;
      target = body.position;
    }
  }
  if (best == std::numeric_limits<float>::max()) return glm::vec3(0.0f);
  return SafeNormalize(Flat(target - s.leaderPosition), glm::vec3(0.0f));
}

glm::vec3 AutopilotBrain::Repulsion(const Situation& s) const {
  glm::vec3 away(0.0f);
  for (const SeenBody& body : s.seen) {
    if (!IsThreat(body, s.ownBodies)) continue;
    const glm::vec3 offset = Flat(s.leaderPosition - body.position);
    const float distance = glm::length(offset);
    if (distance > style_.dangerRange || distance < 1e-4f) continue;
    away += offset / distance * (1.0f - distance / style_.dangerRange);
  }
  return away * style_.caution;
}

glm::vec3 AutopilotBrain::WallPush(const Situation& s) const {
  glm::vec3 push(0.0f);
  const float inner = s.arenaHalfSize - style_.wallMargin;
  for (int axis : {0, 2}) {
    const float p = s.leaderPosition[axis];
    if (p > inner) push[axis] -= (p - inner) / style_.wallMargin;
    if (p < -inner) push[axis] += (-inner - p) / style_.wallMargin;
  }
  return push * 2.0f;
}

glm::vec3 AutopilotBrain::ChooseHeading(const Situation& s, engine::Random& random) const {
  glm::vec3 want = Attraction(s) + Repulsion(s) + WallPush(s);
  if (glm::length(want) < 1e-3f) {
    // Nothing in sight: roam toward the middle of the arena, where the others are.
    want = SafeNormalize(Flat(-s.leaderPosition), Flat(s.heading)) * 0.3f + Flat(s.heading);
  }
  const float wobble = glm::radians(random.Range(-style_.wobbleDegrees, style_.wobbleDegrees));
  const glm::vec3 turned = glm::angleAxis(wobble, glm::vec3(0, 1, 0)) * SafeNormalize(Flat(want), glm::vec3(0, 0, 1));
  return SafeNormalize(Flat(turned), glm::vec3(0, 0, 1));
}

}  // namespace dinoherd
