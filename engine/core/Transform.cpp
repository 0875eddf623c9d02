/*
 * Keeps a tree of local poses and works out world values by walking up the parents. Nothing is
 * cached, so a change to a parent shows in its descendants at the next read, at the cost of one
 * step per level. The world setters convert into the parent's space and store local values.
 * SetParent() refuses cycles, because the upward walks would not end on one.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

glm::quat EulerDegrees(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first: z, then x, then y.
  return qy * qx * qz;
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation_ = EulerDegrees(degrees); }

// Each step takes the pose into the next parent's space: scale, then rotate, then move. With a
// parent at (10, 0, 0), turned 90 degrees about +y and scaled by 2, a local position (0, 0, 1)
// becomes (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
Transform::Pose Transform::WorldPose() const {
  Pose pose{localPosition_, localRotation_, localScale_};
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
    pose.position = p->localPosition_ + p->localRotation_ * (p->localScale_ * pose.position);
    pose.rotation = p->localRotation_ * pose.rotation;
    pose.scale = p->localScale_ * pose.scale;
  }
  return pose;
}

glm::vec3 Transform::Position() const {
  glm::vec3 position = localPosition_;
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
    position = p->localPosition_ + p->localRotation_ * (p->localScale_ * position);
  }
  return position;
}

glm::quat Transform::Rotation() const {
  glm::quat rotation = localRotation_;
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) rotation = p->localRotation_ * rotation;
  return rotation;
}

// Multiplies scales per axis and ignores the rotations between levels, so under a turned, unevenly
// scaled parent it is an approximation.
glm::vec3 Transform::LossyScale() const {
  glm::vec3 scale = localScale_;
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) scale = p->localScale_ * scale;
  return scale;
}

void Transform::SetPosition(const glm::vec3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const glm::quat& world) {
  localRotation_ = parent_ ? glm::inverse(parent_->Rotation()) * world : world;
}

void Transform::SetForward(const glm::vec3& direction) {
  // Too short to normalize; the rotation stays as it is.
  if (glm::dot(direction, direction) < 1e-12f) return;
  const glm::vec3 f = glm::normalize(direction);
  glm::vec3 up(0, 1, 0);
  // Nearly parallel to world up, the cross product below would vanish, so +z stands in as up.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
  const glm::vec3 right = glm::normalize(glm::cross(up, f));
  const glm::vec3 trueUp = glm::cross(f, right);
  const glm::mat3 basis(right, trueUp, f);
  SetRotation(glm::quat_cast(basis));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  const Pose pose = WorldPose();
  return pose.position + pose.rotation * (pose.scale * local);
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  const Pose pose = WorldPose();
  const glm::vec3 unrotated = glm::inverse(pose.rotation) * (world - pose.position);
  // An axis scaled to zero has no inverse; its local coordinate becomes 0 instead of infinity.
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {safeDiv(unrotated.x, pose.scale.x), safeDiv(unrotated.y, pose.scale.y), safeDiv(unrotated.z, pose.scale.z)};
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Hanging a transform under itself or a descendant would close a loop; the call then changes
  // nothing.
  if (parent != nullptr && (parent == this || parent->IsChildOf(*this))) return;
  // Read while the old parent is still linked; afterwards the walk would give another pose.
  const Pose world = WorldPose();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(world.position);
    SetRotation(world.rotation);
    const glm::vec3 parentScale = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
    // World scale 2 under a parent scale of 4 is stored as 0.5; under a parent scale of 0 the
    // world scale is stored undivided.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
    localScale_ = {safeDiv(world.scale.x, parentScale.x), safeDiv(world.scale.y, parentScale.y),
                   safeDiv(world.scale.z, parentScale.z)};
  }
  owner_->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    Log::Error("child " + std::to_string(index) + " of " + owner_->name + " asked for; it has " +
               std::to_string(ChildCount()));
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

// Goes down one name at a time, taking the first child that matches and not trying later
// namesakes. Empty parts and "." are skipped, so "a//b" equals "a/b" and an empty path gives this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (const Transform* child : current->children_) {
      if (child->owner_->name == part) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// True for an ancestor at any depth, but false for the transform itself, which is why SetParent()
// tests that case separately.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

}  // namespace engine
