#include "engine/render/ModelInstances.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Frustum.h"
#include "engine/visual/GroundRing.h"
#include "engine/visual/ModelRenderer.h"
#include "engine/visual/Visuals.h"

namespace engine {
namespace {

constexpr float kWalkRadiansPerSecond = 9.0f;
constexpr float kBreathRadiansPerSecond = 2.2f;
constexpr float kShadowRadius = 1.9f;
constexpr float kShadowStrength = 0.42f;

// Trigonometry once per body rather than per vertex: the legs' swing as cosine and sine, and the rise.
glm::vec3 WalkPose(float phase) {
  const float swing = 0.55f * std::sin(phase);
  return {std::cos(swing), std::sin(swing), 0.08f * std::abs(std::sin(phase))};
}

// Standing still, the body rises and sinks a little with a slow breath.
glm::vec3 BreathPose(float phase) { return {1.0f, 0.0f, 0.025f * (1.0f + std::sin(phase))}; }

}  // namespace

ModelInstances::ModelInstances() {
  for (int id = 0; id < DinoShapes::kCount; ++id) {
    Reach r{0.0f, 0.0f, 0.0f};
    for (const ShapeVertex& v : DinoShapes::Build(id).vertices) {
      r = {std::max(r.ahead, v.position.z), std::max(r.behind, -v.position.z),
           std::max(r.side, std::abs(v.position.x))};
    }
    reach_[static_cast<size_t>(id)] = r;
  }
}

glm::vec3 ModelInstances::OutOfBlocks(glm::vec3 feet, glm::vec3 forward, const Reach& reach, float scale,
                                      const std::vector<StaticBlocks::Instance>& blocks) const {
  // Physics keeps the body's axis a collider's radius (one model unit) from a face: only the reach
  // past that may need room.
  const float most = std::max({reach.ahead, reach.behind, reach.side}) * scale;
  const float slack = most - scale;
  if (slack <= 0.0f) return feet;
  const glm::vec2 flatForward(forward.x, forward.z);
  const float forwardLength = glm::length(flatForward);
  const glm::vec2 ahead = forwardLength > 0.0f ? flatForward / forwardLength : glm::vec2(0.0f, 1.0f);
  for (const StaticBlocks::Instance& block : blocks) {
    const glm::vec3 half(block.halfAndBevel);
    const glm::vec3 centre(block.place[3]);
    const float dx = feet.x - centre.x, dz = feet.z - centre.z;
    const float around = std::hypot(half.x, half.z) + most;
    if (dx * dx + dz * dz > around * around) continue;
    const glm::vec3 local = glm::transpose(glm::mat3(block.place)) * (feet - centre);
    if (local.y > half.y) continue;  // standing on top of it
    const glm::vec2 flat(local.x, local.z), box(half.x, half.z);
    const glm::vec2 nearest = glm::clamp(flat, -box, box);
    const glm::vec2 away = flat - nearest;
    const float distance = glm::length(away);
    if (distance >= most || distance <= 0.0f) continue;
    // The model's reach towards the block: an ellipse of its reach ahead or behind and to the side.
    const glm::vec2 toBlockWorld = -glm::normalize(glm::vec2(glm::mat3(block.place) * glm::vec3(away.x, 0.0f, away.y)));
    const float along = glm::dot(toBlockWorld, ahead);
    const float across = ahead.x * toBlockWorld.y - ahead.y * toBlockWorld.x;
    const float front = (along >= 0.0f ? reach.ahead : reach.behind) * along;
    const float extent = std::sqrt(front * front + reach.side * reach.side * across * across) * scale;
    const float push = std::min(extent - distance, slack);
    if (push <= 0.0f) continue;
    feet -= glm::vec3(toBlockWorld.x, 0.0f, toBlockWorld.y) * push;
  }
  return feet;
}

void ModelInstances::Collect(const Visuals& visuals, const std::vector<StaticBlocks::Instance>& blocks,
                             const SceneView& view, double now) {
  for (auto& detail : models_) {
    for (auto& bucket : detail) bucket.clear();
  }
  shadows_.clear();
  rings_.clear();
  const Frustum frustum(view.viewProjection);
  for (const ModelRenderer* renderer : visuals.Models().Enabled()) {
    const Transform::Pose pose = renderer->transform().WorldPose();
    const glm::vec3 scale = pose.scale;
    const float size = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    const glm::vec3 up = pose.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 standing = pose.position + up * (renderer->feet * scale.y);
    const float radius = DinoShapes::kBoundRadius * size;
    // Most of a full arena is off screen: its bodies cost the vertex work of nothing seen.
    const glm::vec3 centre = standing + up * (DinoShapes::kBoundCentreHeight * scale.y);
    if (!frustum.MaySee(centre, radius)) continue;
    const int shape = renderer->shapeId >= 0 && renderer->shapeId < DinoShapes::kCount ? renderer->shapeId : 0;
    const glm::vec3 feet = OutOfBlocks(standing, pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f),
                                       reach_[static_cast<size_t>(shape)], std::abs(scale.x), blocks);
    const float distance = view.orthographic ? 1.0f : std::max(glm::length(centre - view.eye), 0.001f);
    const Detail detail = CutFor(radius * view.pixelsPerUnit / distance);
    // Each body starts its stride at its own point, so a herd does not march in lockstep.
    const double offset = std::fmod(static_cast<double>(renderer->gameObject().InstanceId()) * 2.39996, 6.28318);
    const double since = now - renderer->StateStartTime();
    const glm::vec3 stance = renderer->Walking()
                                 ? WalkPose(static_cast<float>(since * kWalkRadiansPerSecond + offset))
                                 : BreathPose(static_cast<float>(now * kBreathRadiansPerSecond + offset));
    const glm::mat4 model =
        glm::translate(glm::mat4(1.0f), feet) * glm::mat4_cast(pose.rotation) * glm::scale(glm::mat4(1.0f), scale);
    models_[static_cast<size_t>(detail)][static_cast<size_t>(shape)].push_back(
        {model, renderer->bodyColor, renderer->accentColor, stance});
    shadows_.push_back(
        {{feet.x, feet.z, kShadowRadius * std::abs(scale.x), 0.0f}, {0.0f, 0.0f, 0.0f, kShadowStrength}});
  }
  for (const GroundRing* ring : visuals.Rings().Enabled()) {
    const Transform& t = ring->transform();
    const glm::vec3 place = t.Position();
    const float radius = ring->radius * std::abs(t.LossyScale().x);
    if (!frustum.MaySee(place, radius)) continue;
    rings_.push_back({{place.x, place.z, radius, 0.0f}, glm::vec4(ring->color, 0.9f)});
  }
}

}  // namespace engine
