/*
 * Fits a UI tree to the screen. ScaleFactor turns the screen and reference sizes into pixels per
 * canvas unit, and Size, LocalRect and the point conversions all rest on it. Refresh places the
 * camera, then walks down the children so that each rectangle is computed from its parent's.
 * Enabling and disabling keep the canvas on the UI system's list, with listed_ recording whether
 * it is there.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

// Each child is synced in its parent's rectangle, which the walk already has.
void SyncChildren(const Transform& node, const Rect& nodeRect) {
  for (const Transform* child : node.Children()) {
    const auto* rect = child->gameObject().GetComponent<RectTransform>();
    // A child without a RectTransform passes a default Rect down, so the walk still reaches
    // rectangles below it.
    SyncChildren(*child, rect ? rect->SyncIn(nodeRect) : Rect{});
  }
}

}  // namespace

Canvas::~Canvas() { Unlist(); }

void Canvas::OnEnable() {
  // The dispatcher walks its engine's list instead of every object; a bare engine has none.
  auto* ui = gameObject().engine().Find<UISystem>();
  if (listed_ || !ui) return;
  ui->AddCanvas(*this);
  listed_ = true;
}

void Canvas::OnDisable() { Unlist(); }

void Canvas::Unlist() {
  // Both OnDisable and the destructor come here; the flag makes the second call do nothing and
  // spares an engine without a UI system the lookup.
  if (!listed_) return;
  gameObject().engine().Get<UISystem>().RemoveCanvas(*this);
  listed_ = false;
}

bool Canvas::IsRoot() const {
  for (const Transform* t = transform().Parent(); t; t = t->Parent()) {
    // A disabled canvas above does not count, so a nested canvas becomes a root while those above
    // it are disabled.
    if (const auto* above = t->gameObject().GetComponent<Canvas>(); above && above->Enabled()) return false;
  }
  return true;
}

float Canvas::ScaleFactor() const {
  const Screen& screen = gameObject().engine().screen();
  // Sizes of 0 or less would break the logarithms, and Size divides by this result, so they fall
  // back to 1.
  if (screen.width <= 0 || screen.height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  // Blending in log space keeps the scale between the two ratios whatever the aspect.
  const float byWidth = std::log2(static_cast<float>(screen.width) / referenceResolution.x);
  const float byHeight = std::log2(static_cast<float>(screen.height) / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // With a width ratio of 2, a height ratio of 1 and match 0.5, the exponent is 1 + (0 - 1) * 0.5
  // = 0.5 and the scale about 1.41.
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

glm::vec2 Canvas::Size() const {
  const Screen& screen = gameObject().engine().screen();
  return glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)) / ScaleFactor();
}

Rect Canvas::LocalRect() const {
  const glm::vec2 half = Size() * 0.5f;
  return {-half, half};
}

glm::vec2 Canvas::ScreenToCanvasPoint(glm::vec2 pixels) const { return pixels / ScaleFactor(); }

glm::vec2 Canvas::CanvasToScreenPoint(glm::vec2 point) const { return point * ScaleFactor(); }

void Canvas::Refresh() {
  PlaceCamera();
  SyncChildren(transform(), LocalRect());
}

void Canvas::PlaceCamera() {
  Camera* camera = worldCamera.Get();
  if (!camera) return;
  camera->orthographic = true;
  // Half the canvas height, brought to world units by the object's scale: 1280 units at scale 1
  // give 640.
  camera->orthographicSize = Size().y * 0.5f * transform().LossyScale().y;
  Transform& view = camera->transform();
  view.SetRotation(transform().Rotation());
  // The camera shares the canvas's rotation, so stepping back along forward leaves the canvas in
  // front of it. The object's scale does not stretch this distance.
  view.SetPosition(transform().Position() - transform().Forward() * planeDistance);
}

}  // namespace engine
