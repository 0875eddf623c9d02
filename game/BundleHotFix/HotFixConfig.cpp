/*
 * Turns the settings JSON into a HotFixConfig and keeps one parsed copy per game root. Instance
 * hands the asset's text to Parse, which starts from the defaults and passes each key to
 * ReadField; the first refused key discards the whole result. A failed load is not remembered, so
 * the next Instance call tries again.
 */
#include "BundleHotFix/HotFixConfig.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "foundation/GameRoot.h"

namespace BundleHotFix {
namespace {

using Json = nlohmann::json;

// The type checks sit in the conditions, so a known key with a wrong type falls through to the
// same refusal as an unknown key. On false, config may be partly filled; Parse drops it.
bool ReadField(HotFixConfig& config, const std::string& key, const Json& value) {
  if (key == "isOpenUpdate" && value.is_boolean()) {
    config.isOpenUpdate = value.get<bool>();
  } else if (key == "resType" && (value.is_string() || value.is_number_integer())) {
    // An integer becomes its decimal text, 2 giving "2", and so takes the same conversion as a
    // name.
    const auto type = ConvertTool::ChangeType<ResType>(value.is_string() ? value.get<std::string>() : value.dump());
    if (!type) return false;
    config.resType = *type;
  } else if (key == "_editorListItemStates" && value.is_object()) {
    for (const auto& [name, state] : value.items()) {
      if (!state.is_boolean()) return false;
      config._editorListItemStates[name] = state.get<bool>();
    }
  } else if (key == "assetDirectoryList" && value.is_array()) {
    for (const Json& item : value) {
      // The size test refuses extra keys beside "path". contains must come before the lookup,
      // because operator[] on a const object requires the key to exist.
      if (!item.is_object() || item.size() != 1 || !item.contains("path") || !item["path"].is_string()) return false;
      config.assetDirectoryList.push_back({item["path"].get<std::string>()});
    }
  } else if (key == "updatePublicKey" && value.is_string()) {
    config.updatePublicKey = value.get<std::string>();
  } else {
    return false;
  }
  return true;
}

struct LoadedConfig {
  std::unique_ptr<HotFixConfig> instance;
};

}  // namespace

HotFixConfig* HotFixConfig::Instance() {
  // A reference to the slot in the game root, so the assignment below is what fills the cache.
  std::unique_ptr<HotFixConfig>& instance = GameRoot::Current().Get<LoadedConfig>().instance;
  if (instance) return instance.get();
  const std::optional<std::string> text = GameRoot::Current().engine().Get<engine::Resources>().LoadText(assetName);
  if (!text) {
    engine::Log::Error("HotFixConfig: the settings asset is missing from the built-in resources");
    return nullptr;
  }
  std::optional<HotFixConfig> config = Parse(*text, "Resources/HotFixConfig");
  if (!config) return nullptr;
  instance = std::make_unique<HotFixConfig>(std::move(*config));
  return instance.get();
}

std::optional<HotFixConfig> HotFixConfig::Parse(std::string_view text, std::string_view label) {
  const std::optional<Json> doc = engine::ParseJsonText(text, label);
  if (!doc) return std::nullopt;
  if (!doc->is_object()) {
    engine::Log::Error(std::string(label) + ": the settings are not a JSON object");
    return std::nullopt;
  }
  HotFixConfig config;
  for (const auto& [key, value] : doc->items()) {
    if (!ReadField(config, key, value)) {
      engine::Log::Error(std::string(label) + ": /" + key +
                         ": not a setting of this kind, or a value of the wrong type");
      return std::nullopt;
    }
  }
  return config;
}

}  // namespace BundleHotFix
