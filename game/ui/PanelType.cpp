/*
 * Translates the panel and layer enums to names and back. The parsers hold no names of their own:
 * they try each enum value and compare what the name functions return, so a name is changed in one
 * place. Matching is exact, including case.
 */
#include "ui/PanelType.h"

#include "ui/PanelLayerType.h"

std::string_view PanelTypeName(PanelType type) {
  switch (type) {
    case PanelType::MainPanel:
      return "MainPanel";
    case PanelType::SkinSelectPanel:
      return "SkinSelectPanel";
    case PanelType::SettingPanel:
      return "SettingPanel";
    case PanelType::GamePanel:
      return "GamePanel";
    case PanelType::GameEndPanel:
      return "GameEndPanel";
    case PanelType::DeadPanel:
      return "DeadPanel";
    case PanelType::UnLockPanel:
      return "UnLockPanel";
    case PanelType::None:
      return "None";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "";
}

std::optional<PanelType> ParsePanelType(std::string_view name) {
  // Must list the value of every enumerator, because one left out here would have a name but never
  // parse; None sits apart at 100.
  for (int value : {0, 1, 2, 3, 4, 5, 6, 100}) {
    if (PanelTypeName(static_cast<PanelType>(value)) == name) return static_cast<PanelType>(value);
  }
  return std::nullopt;
}

std::string_view PanelLayerTypeName(PanelLayerType type) {
  switch (type) {
    case PanelLayerType::UI:
      return "UI";
    case PanelLayerType::Dialog:
      return "Dialog";
    case PanelLayerType::PopPanel:
      return "PopPanel";
    case PanelLayerType::NONE:
      return "NONE";
  }
  return "";
}

std::optional<PanelLayerType> ParsePanelLayerType(std::string_view name) {
  // The layer values run from 0 to 3 without gaps, so the bound must grow with the enum.
  for (int value = 0; value <= 3; ++value) {
    if (PanelLayerTypeName(static_cast<PanelLayerType>(value)) == name) return static_cast<PanelLayerType>(value);
  }
  return std::nullopt;
}
