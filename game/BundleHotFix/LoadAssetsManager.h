#pragma once
// Opens resource packs from the update folder. Before a pack it opens every pack the manifest pack
// "Bundle" names as its dependency, and it keeps every pack it opened, or failed to open, in a cache
// shared by the whole run. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BundleHotFix/BundleAsset.h"
#include "BundleHotFix/SingletonBase.h"
#include "engine/assets/PackManifest.h"
#include "engine/assets/ResourcePack.h"

namespace BundleHotFix {

class LoadAssetsManager : public SingletonBase<LoadAssetsManager> {
 public:
  /// While false no pack is opened and every pack request yields nothing. Class-wide, kept per game root.
  static bool& isLoadFromBundle();
  /// Every pack opened so far by name; a pack that failed to open is held as null. Class-wide, kept per game root.
  static std::map<std::string, std::shared_ptr<engine::ResourcePack>, std::less<>>& bundleDic();

  /// Names visited during the current top-level request; stops the dependency walk at a cycle.
  std::map<std::string, bool, std::less<>> bundleTag;

  /// The update folder path followed by bundleName.
  std::string GetBundleOptionalFilePath(std::string_view bundleName) const;
  /// The manifest, loaded from the pack "Bundle" at first use; null while it cannot be read.
  const engine::PackManifest* BundleManifest();
  /// The open pack with its dependencies opened first; null when unavailable.
  std::shared_ptr<engine::ResourcePack> GetAssetBundleByName(std::string_view bundleName);
  /// One step of the dependency walk; null for a name already visited in this request.
  std::shared_ptr<engine::ResourcePack> GetAssetBundle(std::string_view bundleName);
  /// The asset assetName of the pack; nothing when the pack is unavailable or lacks it.
  std::optional<BundleAsset> LoadAsset(std::string_view bundleName, std::string_view assetName);
  /// The file name of every asset of the pack with each ".prefab" taken out; nothing when unavailable.
  std::optional<std::vector<std::string>> GetAllPrefabNameInBundle(std::string_view bundleName);

  /// Closes the pack if it is cached and open, and forgets it; assets read from it stay.
  void UnLoadAssetBundle(std::string_view bundleName);
  /// As UnLoadAssetBundle for every dependency of the pack, then for the pack itself.
  void UnLoadWithDependen(std::string_view bundleName);
  /// Closes and forgets every pack and the manifest, and drops the templates the engine cached from
  /// them, so the next request reads the files afresh.
  void UnLoadAllBundle();

 private:
  std::shared_ptr<engine::ResourcePack> OpenWithDependencies(std::string_view bundleName);
  void LogCaught(std::string_view message) const;

  std::optional<engine::PackManifest> _BundleManifest;
  std::unique_ptr<engine::ResourcePack> totalAssetBundle;
  std::vector<std::string> walk_;  // the calls under way, innermost last: the trace of a caught error
};

}  // namespace BundleHotFix
