/*
 * Maps each ad type to fixed text, which the Android bridge sends as the banner event's parameter.
 */
#include "services/AdType.h"

std::string_view AdTypeName(AdType type) {
  switch (type) {
    case AdType::AddInitCount:
      return "AddInitCount";
    case AdType::SkinTry:
      return "SkinTry";
    case AdType::DoubleScore:
      return "DoubleScore";
    case AdType::MainPanel:
      return "MainPanel";
    case AdType::SkinSelectPanel:
      return "SkinSelectPanel";
    case AdType::SettingPanel:
      return "SettingPanel";
    case AdType::GamePanel:
      return "GamePanel";
    case AdType::GameEndPanel:
      return "GameEndPanel";
    case AdType::DeadPanel:
      return "DeadPanel";
    case AdType::UnLockPanel:
      return "UnLockPanel";
  }
  // Reached only by a value outside the enumerators, such as 12 cast to AdType; it gives an empty
  // text.
  return "";
}
