#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

/// A push button: a click (press and release over it) calls every click subscriber in order.
class Button : public Selectable {
 public:
  UIEvent<> onClick;

  void OnPointerClick(const PointerEvent& event) override { onClick.Invoke(); }
};

}  // namespace engine
