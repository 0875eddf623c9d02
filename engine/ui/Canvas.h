#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Rect.h"

namespace engine {

class Camera;
class ComponentRegistry;

/// The root of a UI tree: a rectangle in canvas units, centred on the object, scaled to the screen
/// from a reference size. Its camera, when set, is made orthographic and placed so that its world
/// units are canvas units; screen points then convert through it as through any camera.
class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{720.0f, 1280.0f};
  /// 0 keeps the reference width (a portrait screen then grows or shrinks in height), 1 the height.
  float matchWidthOrHeight = 0.0f;
  /// Canvases with a higher order draw and take the pointer above lower ones.
  int sortingOrder = 0;
  /// How far in front of the camera the canvas lies.
  float planeDistance = 100.0f;
  Ref<Camera> worldCamera;

  ~Canvas() override;
  void OnEnable() override;
  void OnDisable() override;

  /// True unless an enabled canvas above this one owns the tree.
  bool IsRoot() const;
  /// Screen pixels per canvas unit.
  float ScaleFactor() const;
  /// The canvas size in canvas units.
  glm::vec2 Size() const;
  /// The canvas rectangle in its object's units, centred on it.
  Rect LocalRect() const;
  /// Canvas units (origin lower-left) of a screen pixel, and back.
  glm::vec2 ScreenToCanvasPoint(glm::vec2 pixels) const;
  glm::vec2 CanvasToScreenPoint(glm::vec2 point) const;

  /// Places the camera and brings every rectangle below up to the current screen size.
  void Refresh();

 private:
  void PlaceCamera();
  void Unlist();

  bool listed_ = false;
};

}  // namespace engine
