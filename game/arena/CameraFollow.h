#pragma once
// The arena camera: trails the player's herd leader in game mode and widens its view as the herd
// grows; glides to a fixed preview place in skin mode.
#include <glm/glm.hpp>

#include "arena/CameraMode.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "foundation/TransformRef.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class CameraFollow : public engine::Component {
 public:
  /// The arena camera, or null when the scene has none.
  static CameraFollow* Instance() { return instance.Get(); }

  TransformRef selfTransform;
  /// Factor of the game-mode position smoothing.
  float followSpeed = 4.0f;
  /// Skin mode: the camera's world position.
  glm::vec3 skinModeDistance{0.7f, 1.1f, -0.7f};
  /// Skin mode: rotation angles in degrees about x, y and z.
  glm::vec3 skinModeAngle{14.0f, 0.0f, 0.0f};
  int skinModefieldOfView = 35;
  /// Game mode: offset of the camera from the player's leader.
  glm::vec3 gameModeDistance{0.7f, 1.1f, -0.7f};
  glm::vec3 gameModeAngle{14.0f, 0.0f, 0.0f};
  int gameModefieldOfView = 35;
  /// The values of the active mode.
  glm::vec3 distance{0.7f, 1.1f, -0.7f};
  glm::vec3 angle{14.0f, 0.0f, 0.0f};
  int fieldOfView = 35;
  /// Whether game mode updates the camera.
  bool isFollow = false;
  CameraMode cameraMode = CameraMode::Game;

  void Awake() override;
  void LateUpdate() override;

  /// Takes the camera and the player's leader, then jumps to game mode.
  void Init();
  /// Switches mode and jumps to the mode's place at once.
  void SetCamera(CameraMode mode);
  void StartFollow();
  /// The camera stays where it is.
  void StopFollow();
  /// Game mode: glides after the leader; the view widens up to 10 degrees at size 50.
  void UpdateCamera();
  /// Skin mode: glides to the fixed place; the view widens without limit.
  void UpdateSkinModeCamera();

 private:
  static inline engine::Ref<CameraFollow> instance;

  engine::Transform& Self();
  /// The player's leader's transform, or null while the player's herd has none.
  engine::Transform* Target() const;
  void SetFieldOfView(float degrees);
  void TurnTowardAngle(float factor);
  static int PlayerHerdSize();

  engine::Ref<engine::GameObject> target;
  engine::Ref<engine::Camera> selfCamera;
};
