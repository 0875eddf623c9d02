/*
 * Reads the list of start-up panels and their layers from a JSON asset and keeps it with the
 * current GameRoot. Instance loads it on first use; RefreshData replaces it as a whole, which
 * invalidates references obtained earlier.
 */
#include "ui/UIPanelData.h"

#include <memory>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "foundation/GameRoot.h"

namespace {
constexpr const char* kAssetPath = "UIPanelData";

struct LoadedPanelData {
  std::unique_ptr<UIPanelData> _instance;
};

std::unique_ptr<UIPanelData>& Loaded() { return GameRoot::Current().Get<LoadedPanelData>()._instance; }

// Returns false so that Parse can log and fail in one statement.
bool Fail(const std::string& place, const std::string& message) {
  engine::Log::Error(std::string(kAssetPath) + ": " + place + ": " + message);
  return false;
}

}  // namespace

UIPanelData& UIPanelData::Instance() {
  if (!Loaded()) RefreshData();
  // Never null here, because RefreshData stores an object even when loading fails.
  return *Loaded();
}

void UIPanelData::RefreshData() {
  auto fresh = std::make_unique<UIPanelData>();
  const auto text = GameRoot::Current().engine().Get<engine::Resources>().LoadText(kAssetPath);
  if (!text) {
    engine::Log::Error(std::string(kAssetPath) + " load fail; no screen is created at start-up");
  } else if (UIPanelData parsed; Parse(*text, parsed)) {
    *fresh = std::move(parsed);
  }
  Loaded() = std::move(fresh);
}

PanelLayerType UIPanelData::GetPanelLayerType(PanelType panelType) const {
  // The first match wins if a panel type is listed twice.
  for (const UIPanelStruct& entry : MainSceneUIList) {
    if (entry.panelType == panelType) return entry.layerType;
  }
  return PanelLayerType::NONE;
}

bool UIPanelData::Parse(const std::string& text, UIPanelData& out) {
  const auto doc = engine::ParseJsonText(text, kAssetPath);
  if (!doc) return false;
  // The checks run from the outside in, so the list is looked up only in an object that has it.
  if (!doc->is_object() || !doc->contains("MainSceneUIList") || !(*doc)["MainSceneUIList"].is_array()) {
    return Fail("/MainSceneUIList", "expected a list of panels");
  }
  const auto& list = (*doc)["MainSceneUIList"];
  for (size_t i = 0; i < list.size(); ++i) {
    // The place names the faulty spot in the log, such as "/MainSceneUIList/2/panelType" for the
    // third entry.
    const std::string place = "/MainSceneUIList/" + std::to_string(i);
    const auto& entry = list[i];
    if (!entry.is_object() || !entry.contains("panelType") || !entry.contains("layerType")) {
      return Fail(place, "expected {\"panelType\", \"layerType\"}");
    }
    UIPanelStruct item;
    // A value that is not a string ends up as nullopt, like an unknown name, and gets the same
    // error below.
    const auto type =
        entry["panelType"].is_string() ? ParsePanelType(entry["panelType"].get<std::string>()) : std::nullopt;
    const auto layer =
        entry["layerType"].is_string() ? ParsePanelLayerType(entry["layerType"].get<std::string>()) : std::nullopt;
    if (!type) return Fail(place + "/panelType", "not a panel type name");
    if (!layer) return Fail(place + "/layerType", "not a layer name");
    item.panelType = *type;
    item.layerType = *layer;
    out.MainSceneUIList.push_back(item);
  }
  return true;
}
