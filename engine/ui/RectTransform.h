#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class ComponentRegistry;

/// The rectangle of a UI object inside its parent's rectangle. The object's local position is its
/// pivot's place relative to the parent's pivot; the anchored position is the same place measured
/// from the anchors, so it survives a change of the parent's size. Either may be written: a tween
/// moving the local position moves the anchored position with it.
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  /// The size beyond the span between the anchors (the whole size when the anchors meet).
  glm::vec2 sizeDelta{100.0f};

  void Awake() override { Sync(); }

  /// The pivot's offset from the anchors' reference point.
  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 position);
  /// The lower-left corner's offset from the lower-left anchor.
  glm::vec2 OffsetMin() const;
  void SetOffsetMin(glm::vec2 offset);
  /// The upper-right corner's offset from the upper-right anchor.
  glm::vec2 OffsetMax() const;
  void SetOffsetMax(glm::vec2 offset);

  /// Width and height in the parent's units.
  glm::vec2 Size() const;
  /// Sets width and height, keeping the anchors.
  void SetSize(glm::vec2 size);
  /// The rectangle in the object's own units, relative to its pivot.
  Rect LocalRect() const;
  /// The bounds on the root canvas, in canvas units from its lower-left corner.
  Rect CanvasRect() const;
  /// The bounds in screen pixels, origin lower-left.
  Rect ScreenRect() const;
  /// The outermost enabled canvas above (or on) this object, or null.
  Canvas* RootCanvas() const;

  /// Reconciles the anchored and the local position after either or the parent's size changed.
  void Sync() const;
  /// As Sync, with the parent's rectangle already known; returns this one's (a walk passes it down).
  Rect SyncIn(const Rect& parent) const;

 private:
  friend void RegisterUIComponents(ComponentRegistry& registry);

  bool IsCanvasRoot() const;
  Rect ParentRect() const;
  glm::vec2 EffectivePivot() const;
  void SyncChain() const;

  // Position state is mutable: reading it may first fold in a local position written meanwhile.
  mutable glm::vec2 anchoredPosition_{0.0f};
  mutable glm::vec2 lastAnchored_{0.0f};
  mutable glm::vec2 lastLocal_{0.0f};
  mutable bool synced_ = false;
};

}  // namespace engine
