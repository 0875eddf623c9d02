/*
 * Turns anchors, pivot and size delta into a rectangle, and keeps two records of one position, the
 * transform's local position and the anchored position, in agreement. Sizes are worked out on
 * demand by climbing the parent rectangles, so a resized parent needs no notice. Positions are
 * reconciled in SyncIn, which compares both records with what it last wrote to tell which one
 * moved. The bounds queries sync the ancestors first, then map corners through the transforms.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

bool RectTransform::IsCanvasRoot() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas && canvas->IsRoot();
}

glm::vec2 RectTransform::EffectivePivot() const { return IsCanvasRoot() ? glm::vec2(0.5f) : pivot; }

Rect RectTransform::ParentRect() const {
  const Transform* parent = transform().Parent();
  if (!parent) return {};
  if (const auto* rect = parent->gameObject().GetComponent<RectTransform>()) return rect->LocalRect();
  if (const auto* canvas = parent->gameObject().GetComponent<Canvas>(); canvas && canvas->IsRoot()) {
    return canvas->LocalRect();
  }
  // With no rectangle above, the empty parent adds nothing and the size is sizeDelta alone.
  return {};
}

glm::vec2 RectTransform::Size() const {
  if (const auto* canvas = GetComponent<Canvas>(); canvas && canvas->IsRoot()) return canvas->Size();
  return ParentRect().Size() * (anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::SetSize(glm::vec2 size) { sizeDelta = size - ParentRect().Size() * (anchorMax - anchorMin); }

Rect RectTransform::LocalRect() const {
  const glm::vec2 size = Size();
  const glm::vec2 p = EffectivePivot();
  return {-p * size, (1.0f - p) * size};
}

void RectTransform::Sync() const {
  if (!IsCanvasRoot()) SyncIn(ParentRect());
}

Rect RectTransform::SyncIn(const Rect& parent) const {
  const glm::vec2 low = parent.min + anchorMin * parent.Size();
  const glm::vec2 high = parent.min + anchorMax * parent.Size();
  const glm::vec2 reference = glm::mix(low, high, pivot);
  glm::vec3 local = transform().LocalPosition();
  // A changed local position is taken over only if the anchored one is untouched since the last
  // sync; on the first sync, or when both changed, the anchored one wins. With a parent spanning
  // -200 to 200 and both anchors at 1, the reference is 200: anchored -50 gives local 150, and a
  // tween writing 170 makes the anchored position -30.
  if (synced_ && anchoredPosition_ == lastAnchored_ && glm::vec2(local) != lastLocal_) {
    anchoredPosition_ = glm::vec2(local) - reference;
  }
  local.x = reference.x + anchoredPosition_.x;
  local.y = reference.y + anchoredPosition_.y;
  if (local != transform().LocalPosition()) transform().SetLocalPosition(local);
  lastAnchored_ = anchoredPosition_;
  lastLocal_ = glm::vec2(local);
  synced_ = true;
  const glm::vec2 size = parent.Size() * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot * size, (1.0f - pivot) * size};
}

// Ancestors go first because CanvasRect maps corners through their transforms; the climb stops at
// the first parent without a RectTransform.
void RectTransform::SyncChain() const {
  if (const Transform* parent = transform().Parent()) {
    if (const auto* rect = parent->gameObject().GetComponent<RectTransform>()) rect->SyncChain();
  }
  Sync();
}

glm::vec2 RectTransform::AnchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  anchoredPosition_ = position;
  synced_ = false;  // the new anchored position wins over the local one
  Sync();
}

glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta * pivot; }

glm::vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta * (1.0f - pivot); }

// Resizing alone would move both corners, so the position shifts to hold the upper one. With pivot
// 0.5, sizeDelta 100 and position 0, changing the offset from -50 to -70 gives sizeDelta 120 and
// position -10, and the upper offset stays 50.
void RectTransform::SetOffsetMin(glm::vec2 offset) {
  const glm::vec2 change = offset - OffsetMin();
  sizeDelta -= change;
  SetAnchoredPosition(AnchoredPosition() + change * (1.0f - pivot));
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
  const glm::vec2 change = offset - OffsetMax();
  sizeDelta += change;
  SetAnchoredPosition(AnchoredPosition() + change * pivot);
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* root = nullptr;
  for (const Transform* t = &transform(); t; t = t->Parent()) {
    if (auto* canvas = t->gameObject().GetComponent<Canvas>(); canvas && canvas->Enabled()) root = canvas;
  }
  return root;
}

Rect RectTransform::CanvasRect() const {
  SyncChain();
  const Canvas* canvas = RootCanvas();
  const Rect local = LocalRect();
  const glm::vec2 corners[4] = {local.min, {local.max.x, local.min.y}, {local.min.x, local.max.y}, local.max};
  const glm::vec2 origin = canvas ? canvas->Size() * 0.5f : glm::vec2(0.0f);
  Rect bounds{glm::vec2(1e30f), glm::vec2(-1e30f)};
  // Rotation can make any corner the extreme one, so all four are measured.
  for (const glm::vec2& corner : corners) {
    glm::vec3 p = transform().TransformPoint(glm::vec3(corner, 0.0f));
    if (canvas) p = canvas->transform().InverseTransformPoint(p);
    const glm::vec2 onCanvas = glm::vec2(p) + origin;
    bounds.min = glm::min(bounds.min, onCanvas);
    bounds.max = glm::max(bounds.max, onCanvas);
  }
  return bounds;
}

Rect RectTransform::ScreenRect() const {
  const Rect onCanvas = CanvasRect();
  const Canvas* canvas = RootCanvas();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  return {onCanvas.min * scale, onCanvas.max * scale};
}

}  // namespace engine
