/*
 * Turns analytics event values into the names sent to the host, so changing a text here changes
 * the event that is reported.
 */
#include "services/CollectEventType.h"

std::string_view CollectEventTypeName(CollectEventType type) {
  switch (type) {
    case CollectEventType::LoadingStart:
      return "LoadingStart";
    case CollectEventType::LoadingEnd:
      return "LoadingEnd";
    case CollectEventType::MainPanelStartClick:
      return "MainPanelStartClick";
    case CollectEventType::GamePanelStartClick:
      return "GamePanelStartClick";
    case CollectEventType::GameEnd:
      return "GameEnd";
    case CollectEventType::DeadEnd:
      return "DeadEnd";
    case CollectEventType::SkinSelectEnter:
      return "SkinSelectEnter";
    case CollectEventType::SkinItemUseClick:
      return "SkinItemUseClick";
  }
  // A value outside the enumerators, such as 20 cast to the type, ends here with an empty name.
  return "";
}
