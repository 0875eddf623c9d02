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

  /// Reads as the mode; assigning a mode switches every later load. Into packs: every pack opened and
  /// every template cached before is dropped (the update may have replaced their files) and the
  /// update folder's packs go in front of the built-in resources, for the engine's own loads too.
  class LoadResTypeField {
   public:
    explicit LoadResTypeField(ResourceMgr& owner) : owner_(owner) {}
    LoadResTypeField(const LoadResTypeField&) = delete;
    LoadResTypeField& operator=(const LoadResTypeField&) = delete;
    LoadResTypeField& operator=(LoadResType mode) {
      owner_.SwitchTo(mode);
      return *this;
    }
    operator LoadResType() const { return value_; }  // NOLINT: reads as the mode by design

   private:
    friend class ResourceMgr;
    ResourceMgr& owner_;
    LoadResType value_ = LoadResType::Resources;
  };

  /// Written once by the boot sequence.
  LoadResTypeField curLoadResType{*this};

  /// Keeps the loader, and so the chosen mode, alive across scene loads.
  void Init() override;
  void OnDestroy() override;

  /// The table text at pathName ("Data/CSV/" + table); nothing when absent.
  std::optional<engine::TextAsset> LoadCSV(const std::string& pathName);
  /// A new instance of the panel template named panelName; nothing when absent.
  engine::GameObject* LoadUIPanel(const std::string& panelName);
  /// The texts of every Lua script, in name order.
  std::vector<std::string> LoadAllLuaSctipt();
  /// A new instance of the built-in template at path, named name; nothing (a warning) when absent.
  engine::GameObject* ResourcesLoadPrefab(const std::string& path, const std::string& name);
  /// A new instance of the template name of the pack, named name; nothing after "<pack> load fail".
  engine::GameObject* AssetBundleLoadPrefab(std::string_view bundleName, const std::string& name);
  /// The text asset name of the pack; nothing after "<pack> load fail".
  std::optional<engine::TextAsset> AssetBundleLoadText(std::string_view bundleName, std::string_view name);

 private:
  bool FromBuiltIn() const { return curLoadResType == LoadResType::Resources; }
  void SwitchTo(LoadResType mode);

  const engine::ResourceSource* packSource_ = nullptr;  // owned by the engine's Resources while in front
};
