#pragma once
#include "engine/core/Component.h"
#include "ui/PanelLayerType.h"
#include "ui/PanelType.h"

/// Base of every screen. A panel is created once from its template and then only shown and hidden;
/// an override of Show or Hide calls the base first, so showing always activates and hiding deactivates.
class BasePanel : public engine::Component {
 public:
  PanelType selfPanelType = PanelType::None;
  PanelLayerType layerType = PanelLayerType::NONE;

  /// Once, by the panel manager, while the panel is active and before it is first hidden.
  virtual void Init() {}
  virtual void Show();
  virtual void Hide();
};
