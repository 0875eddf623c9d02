/*
 * Loads the build's switches from a JSON resource once per game root and keeps them. Instance
 * creates the defaults first, then replaces them only if Parse accepts the whole text.
 */
#include "services/BuildSetting.h"

#include <memory>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "foundation/GameRoot.h"

namespace {
constexpr const char* kAssetPath = "BuildSetting";
}

namespace {
struct LoadedBuildSetting {
  std::unique_ptr<BuildSetting> _instance;
};
}  // namespace

BuildSetting& BuildSetting::Instance() {
  std::unique_ptr<BuildSetting>& _instance = GameRoot::Current().Get<LoadedBuildSetting>()._instance;
  if (_instance) return *_instance;
  // Stored before loading, so a failed load also leaves an object behind and later calls do not
  // try again.
  _instance = std::make_unique<BuildSetting>();
  const auto text = GameRoot::Current().engine().Get<engine::Resources>().LoadText(kAssetPath);
  if (!text) {
    engine::Log::Error(std::string(kAssetPath) + " load fail; the build's defaults apply");
  } else if (BuildSetting parsed; Parse(*text, parsed)) {
    *_instance = std::move(parsed);
  }
  return *_instance;
}

bool BuildSetting::Parse(const std::string& text, BuildSetting& out) {
  const auto doc = engine::ParseJsonText(text, kAssetPath);
  if (!doc) return false;
  if (!doc->is_object()) {
    engine::Log::Error(std::string(kAssetPath) + ": expected an object");
    return false;
  }
  for (const auto& [key, value] : doc->items()) {
    // Stays false for an unknown key, which therefore rejects the asset just as a wrong type does.
    bool ok = false;
    // In each branch the comma expression yields true after assigning; without it, a valid 0 or
    // false would count as a failure. Keys absent from the asset keep their defaults.
    if (key == "versionCode")
      ok =
          value.is_number_integer() && engine::FitsIn<int32_t>(value) && (out.versionCode = value.get<int32_t>(), true);
    else if (key == "versionName")
      ok = value.is_string() && (out.versionName = value.get<std::string>(), true);
    else if (key == "IsAdVersion")
      ok = value.is_boolean() && (out.IsAdVersion = value.get<bool>(), true);
    else if (key == "IsAdCallbackSuccess")
      ok = value.is_boolean() && (out.IsAdCallbackSuccess = value.get<bool>(), true);
    if (!ok) {
      engine::Log::Error(std::string(kAssetPath) + ": field \"" + key + "\" is unknown or of the wrong type");
      return false;
    }
  }
  return true;
}
