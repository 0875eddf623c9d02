#pragma once
#include <string>
#include <vector>

#include "ui/PanelLayerType.h"
#include "ui/PanelType.h"

struct UIPanelStruct {
  PanelType panelType = PanelType::None;
  PanelLayerType layerType = PanelLayerType::NONE;
};

/// The screens the main scene creates at start-up, in creation order: the settings asset "UIPanelData".
class UIPanelData {
 public:
  std::vector<UIPanelStruct> MainSceneUIList;

  /// The asset, loaded on first use and kept; a missing or malformed asset gives an empty list (logged).
  static UIPanelData& Instance();
  /// Loads the asset again from the same path and replaces the kept one.
  static void RefreshData();
  /// The layer of the first entry of that type, else NONE.
  PanelLayerType GetPanelLayerType(PanelType panelType) const;
  /// Reads the asset's JSON text; false (one error line naming the place) when it is not such an asset.
  static bool Parse(const std::string& text, UIPanelData& out);
};
