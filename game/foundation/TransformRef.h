#pragma once
// A transform held across frames: it reads as none once its object has been destroyed, so a
// field pointing into another part of the scene can never dangle.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class TransformRef {
 public:
  TransformRef() = default;
  TransformRef(engine::Transform* target)  // NOLINT: implicit, like the checked reference it wraps
      : owner_(target ? &target->gameObject() : nullptr) {}

  /// The transform, or null when never set or when its object has been destroyed.
  engine::Transform* Get() const {
    engine::GameObject* owner = owner_.Get();
    return owner ? &owner->transform() : nullptr;
  }
  engine::Transform* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { owner_.Reset(); }

 private:
  engine::Ref<engine::GameObject> owner_;
};
