#include "dinoherd/AutopilotBrain.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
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

// Seconds until a runner at speed, starting offset away from a body moving at velocity, can meet it;
// nothing when it never can (as fast and moving away) or only later than the horizon.
std::optional<float> InterceptTime(const glm::vec3& offset, const glm::vec3& velocity, float speed) {
  constexpr float kHorizon = 10.0f;
  const float a = glm::dot(velocity, velocity) - speed * speed;
  const float b = 2.0f * glm::dot(offset, velocity);
  const float c = glm::dot(offset, offset);
  float t = -1.0f;
  if (std::abs(a) < 1e-4f) {
    if (b < 0.0f) t = -c / b;
  } else {
    const float disc = b * b - 4.0f * a * c;
    if (disc >= 0.0f) {
      const float r1 = (-b - std::sqrt(disc)) / (2.0f * a);
      const float r2 = (-b + std::sqrt(disc)) / (2.0f * a);
      t = r1 > 0.0f && (r1 < r2 || r2 <= 0.0f) ? r1 : r2;
    }
  }
  if (t <= 0.0f || t > kHorizon) return std::nullopt;
  return t;
}

glm::vec3 AutopilotBrain::Attraction(const Situation& s, std::optional<glm::vec3>& target) const {
  // The cheapest food to reach: near, ahead rather than behind, herds worth more than one wanderer,
  // and the one chased a moment ago kept unless something clearly better turns up.
  float best = std::numeric_limits<float>::max();
  glm::vec3 aim(0.0f);
  const glm::vec3 heading = SafeNormalize(Flat(s.heading), glm::vec3(0, 0, 1));
  for (const SeenBody& body : s.seen) {
    if (!IsFood(body, s.ownBodies)) continue;
    const glm::vec3 offset = Flat(body.position - s.leaderPosition);
    if (glm::length(offset) > style_.sightRange) continue;
    const float worth =
        body.kind == SeenBody::Kind::Wanderer ? 1.0f : 1.0f + 0.1f * static_cast<float>(body.herdBodies);
    const glm::vec3 velocity = Flat(body.velocity);
    const auto t = InterceptTime(offset, velocity, s.ownSpeed);
    if (!t) continue;
    const glm::vec3 meet = offset + velocity * *t;
    const float turn = 1.0f - glm::dot(heading, SafeNormalize(meet, heading));
    float score = *t * (1.0f + style_.turnCost * turn) / worth;
    if (s.lastTarget && glm::length(Flat(*s.lastTarget - body.position)) < 6.0f) score *= 0.6f;
    if (score < best) {
      best = score;
      aim = meet;
      target = body.position;
    }
  }
  if (!target) return glm::vec3(0.0f);
  return SafeNormalize(aim, glm::vec3(0.0f));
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

Decision AutopilotBrain::Decide(const Situation& s, engine::Random& random) const {
  Decision decision;
  glm::vec3 want = Attraction(s, decision.target) + Repulsion(s) + WallPush(s);
  if (glm::length(want) < 1e-3f) {
    // Nothing in sight: roam toward the middle of the arena, where the others are.
    want = SafeNormalize(Flat(-s.leaderPosition), Flat(s.heading)) * 0.3f + Flat(s.heading);
  }
  const float wobble = glm::radians(random.Range(-style_.wobbleDegrees, style_.wobbleDegrees));
  const glm::vec3 turned = glm::angleAxis(wobble, glm::vec3(0, 1, 0)) * SafeNormalize(Flat(want), glm::vec3(0, 0, 1));
  decision.heading = SafeNormalize(Flat(turned), glm::vec3(0, 0, 1));
  return decision;
}

}  // namespace dinoherd
