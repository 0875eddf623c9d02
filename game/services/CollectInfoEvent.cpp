/*
 * Flattens analytics parameters into one text and sends it with the event name through the Android
 * bridge.
 */
#include "services/CollectInfoEvent.h"

#include "services/AndroidManager.h"

void CollectInfoEvent::SendEvent(CollectEventType eventType, const std::vector<std::string>& event_params) {
  SendEvent(std::string(CollectEventTypeName(eventType)), event_params);
}

void CollectInfoEvent::SendEvent(const std::string& eventName, const std::vector<std::string>& event_params) {
  AndroidManager::Instance()->SendEvent(eventName, ParamText(event_params));
}

std::string CollectInfoEvent::ParamText(const std::vector<std::string>& event_params) {
  std::string text;
  // Takes names and values in pairs: "level", "3", "score" gives "level-3|score-". An empty list
  // gives an empty text.
  for (size_t i = 0; i < event_params.size(); i += 2) {
    if (!text.empty()) text += '|';
    text += event_params[i] + "-" + (i + 1 < event_params.size() ? event_params[i + 1] : std::string());
  }
  return text;
}
