#pragma once
#include <string>
#include <vector>

#include "services/CollectEventType.h"

/// Analytics events to the host: a name and key/value pairs written "key-value" joined by "|".
class CollectInfoEvent {
 public:
  static void SendEvent(CollectEventType eventType, const std::vector<std::string>& event_params = {});
  static void SendEvent(const std::string& eventName, const std::vector<std::string>& event_params = {});
  /// The parameter text: keys and values alternate; an odd last key is sent with an empty value.
  static std::string ParamText(const std::vector<std::string>& event_params);
};
