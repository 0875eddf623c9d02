/*
 * Moves the camera in LateUpdate toward a place chosen by the active mode. SetCamera copies that
 * mode's offset, angle and field of view into the active values and jumps there; the two update
 * methods then glide toward those same values frame by frame. Init must run once the player's herd
 * has its leader, because the target is looked up only there.
 */
#include "arena/CameraFollow.h"

#include <algorithm>

#include "arena/DinasourGroup.h"
#include "arena/MemberDinasour.h"
#include "arena/PlayerControl.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace {
// Skin mode glides faster than game mode: the preview should settle while the screen opens.
constexpr float kSkinModeMoveFactor = 15.0f;
// The game-mode view widens by this many degrees as the herd grows to kSizeForFullWidening.
constexpr float kWideningDegrees = 10.0f;
// At a base view of 35 degrees, a herd of 25 adds 10 * 25 / 50 = 5 and gives 40.
constexpr float kSizeForFullWidening = 50.0f;

// Normalised linear interpolation along the shorter way.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
  // A quaternion and its negative are the same rotation, but blending two with a negative dot
  // product would swing the long way round.
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(from * (1.0f - t) + to * t);
}
}  // namespace

void CameraFollow::Awake() { instance = this; }

void CameraFollow::LateUpdate() {
  if (cameraMode == CameraMode::Skin) {
    // Skin mode glides even when isFollow is false; StopFollow holds only the game-mode camera.
    UpdateSkinModeCamera();
  } else if (isFollow) {
    UpdateCamera();
  }
}

void CameraFollow::Init() {
  selfTransform = &transform();
  // Cleared first, so that a repeated Init without a leader does not keep following the old one.
  target.Reset();
  const PlayerControl* player = PlayerControl::Instance();
  const DinasourGroup* herd = player ? player->dinasourGrup.Get() : nullptr;
  if (const MemberDinasour* leader = herd ? herd->leaderDinasour.Get() : nullptr) {
    target = &leader->gameObject();
  } else {
    engine::Log::Warning("CameraFollow finds no leader of the player's herd to follow");
  }
  selfCamera = GetComponent<engine::Camera>();
  if (!selfCamera) engine::Log::Error("CameraFollow on " + gameObject().name + " has no Camera");
  SetFieldOfView(static_cast<float>(fieldOfView));
  SetCamera(CameraMode::Game);
}

void CameraFollow::SetCamera(CameraMode mode) {
  cameraMode = mode;
  switch (mode) {
    case CameraMode::Game:
      distance = gameModeDistance;
      angle = gameModeAngle;
      fieldOfView = gameModefieldOfView;
      // A leader at (10, 0, 5) with offset (0.7, 1.1, -0.7) puts the camera at (10.7, 1.1, 4.3).
      // Without a leader it keeps its position.
      if (engine::Transform* t = Target()) Self().SetPosition(t->Position() + distance);
      break;
    case CameraMode::Skin:
      distance = skinModeDistance;
      angle = skinModeAngle;
      fieldOfView = skinModefieldOfView;
      Self().SetPosition(distance);
      break;
    default:
      SetFieldOfView(static_cast<float>(fieldOfView));
      return;
  }
  Self().SetLocalEulerAngles(angle);
  SetFieldOfView(static_cast<float>(fieldOfView));
}

void CameraFollow::StartFollow() {
  isFollow = true;
  SetCamera(CameraMode::Game);
}

void CameraFollow::StopFollow() { isFollow = false; }

void CameraFollow::UpdateCamera() {
  const float s = gameObject().engine().time().SmoothDeltaTime();
  if (engine::Transform* t = Target()) {
    const glm::vec3 from = Self().Position();
    // With s = 0.016 and followSpeed 4 the camera covers 6.4% of the remaining gap. The cap at 1
    // keeps a long frame from overshooting the target.
    Self().SetPosition(from + (t->Position() + distance - from) * std::min(1.0f, s * followSpeed));
  }
  TurnTowardAngle(s);
  // The clamp stops the widening at size 50, so a herd of 80 still adds 10 degrees.
  const float growth = std::clamp(static_cast<float>(PlayerHerdSize()) / kSizeForFullWidening, 0.0f, 1.0f);
  SetFieldOfView(static_cast<float>(fieldOfView) + kWideningDegrees * growth);
}

void CameraFollow::UpdateSkinModeCamera() {
  const float s = gameObject().engine().time().SmoothDeltaTime();
  const glm::vec3 from = Self().Position();
  Self().SetPosition(from + (distance - from) * std::min(1.0f, s * kSkinModeMoveFactor));
  TurnTowardAngle(s);
  // Not clamped here: a herd of 100 adds 20 degrees.
  SetFieldOfView(static_cast<float>(fieldOfView) +
                 kWideningDegrees * static_cast<float>(PlayerHerdSize()) / kSizeForFullWidening);
}

engine::Transform& CameraFollow::Self() {
  engine::Transform* self = selfTransform.Get();
  // Covers calls made before Init has set the reference, or after its target has gone.
  return self ? *self : transform();
}

engine::Transform* CameraFollow::Target() const {
  engine::GameObject* leader = target.Get();
  return leader ? &leader->transform() : nullptr;
}

void CameraFollow::SetFieldOfView(float degrees) {
  // Looked up on demand, so SetCamera also works before Init.
  if (!selfCamera) selfCamera = GetComponent<engine::Camera>();
  if (engine::Camera* camera = selfCamera.Get()) camera->fieldOfView = degrees;
}

void CameraFollow::TurnTowardAngle(float factor) {
  engine::Transform& self = Self();
  // The turn uses the frame time alone, without followSpeed, so it settles more slowly than the
  // position does at the default speed.
  self.SetLocalRotation(Nlerp(self.LocalRotation(), engine::EulerDegrees(angle), std::min(1.0f, factor)));
}

int CameraFollow::PlayerHerdSize() {
  const PlayerControl* player = PlayerControl::Instance();
  const DinasourGroup* herd = player ? player->dinasourGrup.Get() : nullptr;
  return herd ? herd->curMenberCount : 0;
}
