#pragma once
// One asset read from a resource pack. Its kind follows its extension: texts (".csv", ".lua", ".json",
// ...) are text assets; ".prefab" and ".json" files holding a JSON object are object templates.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/ResourceSource.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace BundleHotFix {

struct BundleAsset {
  std::string bundleName;  // the pack it came from
  std::string path;        // its full path inside the pack
  std::string bytes;

  /// The text asset (named by the file stem), or nothing when the asset is of another kind.
  std::optional<engine::TextAsset> AsText() const;
  /// A new live instance of the template, named name; null when the asset is no template (an error
  /// line when it should be one but is malformed).
  engine::GameObject* Instantiate(engine::Engine& engine, const std::string& name) const;
  /// What error lines call this asset: "<pack>/<path>".
  std::string Label() const { return bundleName + "/" + path; }
};

}  // namespace BundleHotFix
