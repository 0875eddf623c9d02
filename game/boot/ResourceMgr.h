#pragma once
// The game-facing loader: sends every table, panel and script request to the built-in resources
// or, once the boot sequence has chosen packs, to the resource packs of the update folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boot/LoadResType.h"
#include "engine/assets/Resources.h"
#include "foundation/MonoSingletonBase.h"

namespace engine {
class GameObject;
}

class ResourceMgr : public MonoSingletonBase<ResourceMgr> {
 public:
  static constexpr std::string_view csvBundleName = "resources.data.csv.n";
  static constexpr std::string_view panelBundleName = "resources.ui.panel.n";
  static constexpr std::string_view luaBundleName = "resources.lua.n";

  /// Written once by the boot sequence.
  LoadResType curLoadResType = LoadResType::Resources;

  /// Keeps the loader, and so the chosen mode, alive across scene loads.
  void Init() override;

  /// The table text at pathName ("Data/CSV/" + table); nothing when absent.
  std::optional<engine::TextAsset> LoadCSV(const std::string& pathName);
  /// A new instance of the panel template named panelName; nothing when absent.
  engine::GameObject* LoadUIPanel(const std::string& panelName);
  /// The texts of every Lua script, in name order.
  std::vector<std::string> LoadAllLuaSctipt();
  /// A new instance of the built-in template at path, named name; nothing (a warning) when absent.
  engine::GameObject* ResourcesLoadPrefab(const std::string& path, const std::string& name);

 private:
  bool FromBuiltIn() const { return curLoadResType == LoadResType::Resources; }
  // No pack can be opened before the update module reads packs; a request for one fails as a
  // missing pack does.
  static void LogPackLoadFail(std::string_view bundleName);
};
