/*
 * Opens packs with their dependencies, reads assets from them and closes them again. A top-level
 * request clears bundleTag; then GetAssetBundle and OpenWithDependencies call each other along the
 * manifest's dependency lists until a name is already visited or cached. The pack cache and its
 * switch live in the game root, while the manifest, its pack and the call trace belong to the
 * manager object. An exception raised while opening is logged with the calls under way, and the
 * caller gets null.
 */
#include "BundleHotFix/LoadAssetsManager.h"

#include <exception>
#include <stdexcept>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "foundation/GameRoot.h"

namespace BundleHotFix {
namespace {

struct PackCache {
  bool isLoadFromBundle = true;
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::shared_ptr<engine::ResourcePack>, std::less<>> bundleDic;
};

PackCache& Cache() { return GameRoot::Current().Get<PackCache>(); }

// Cuts the folders off, then ".prefab" wherever it stands: "ui/Shop.prefab" gives "Shop", and
// "a.prefab.meta" gives "a.meta".
std::string ShortName(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  constexpr std::string_view kPrefab = ".prefab";
  for (size_t at = name.find(kPrefab); at != std::string::npos; at = name.find(kPrefab, at))
    name.erase(at, kPrefab.size());
  return name;
}

// A null entry, left by a failed open, is not removed here; UnLoadAllBundle is what clears it.
void CloseAndForget(std::string_view bundleName) {
  const auto it = LoadAssetsManager::bundleDic().find(bundleName);
  if (it == LoadAssetsManager::bundleDic().end() || !it->second || !it->second->IsOpen()) return;
  it->second->Close();
  LoadAssetsManager::bundleDic().erase(it);
}

}  // namespace

bool& LoadAssetsManager::isLoadFromBundle() { return Cache().isLoadFromBundle; }

std::map<std::string, std::shared_ptr<engine::ResourcePack>, std::less<>>& LoadAssetsManager::bundleDic() {
  return Cache().bundleDic;
}

std::string LoadAssetsManager::GetBundleOptionalFilePath(std::string_view bundleName) const {
  return AssetBundleFilePath::ServerExtensionDataPath() + std::string(bundleName);
}

const engine::PackManifest* LoadAssetsManager::BundleManifest() {
  if (_BundleManifest) return &*_BundleManifest;
  walk_.emplace_back("BundleManifest");
  try {
    // This pack is held apart from bundleDic, so unloading single packs does not close it. If
    // reading the manifest fails, the next call tries again and reuses the pack while it is open.
    if (!totalAssetBundle || !totalAssetBundle->IsOpen()) {
      const std::string path = GetBundleOptionalFilePath(engine::PackManifest::packName);
      totalAssetBundle = engine::ResourcePack::Open(path);
      if (!totalAssetBundle) throw std::runtime_error("the manifest pack " + path + " is not available");
    }
    _BundleManifest = engine::PackManifest::Load(*totalAssetBundle);
  } catch (const std::exception& e) {
    LogCaught(e.what());
  }
  // Popped after the catch, since LogCaught prints walk_ with this call as its innermost frame.
  walk_.pop_back();
  return _BundleManifest ? &*_BundleManifest : nullptr;
}

std::shared_ptr<engine::ResourcePack> LoadAssetsManager::GetAssetBundleByName(std::string_view bundleName) {
  if (!isLoadFromBundle()) return nullptr;
  // Cleared here and not in GetAssetBundle, which the walk re-enters and which would then forget
  // the names already visited.
  bundleTag.clear();
  return GetAssetBundle(bundleName);
}

std::shared_ptr<engine::ResourcePack> LoadAssetsManager::GetAssetBundle(std::string_view bundleName) {
  // If A needs B and B needs A, the walk from A reaches B, finds A tagged and gets null, opens B
  // and then A. The walk ignores the pointers its dependency calls return, so that null does no
  // harm.
  if (bundleTag.contains(bundleName)) return nullptr;
  bundleTag.emplace(bundleName, true);
  // A hit ends the walk here: the null of a failed pack is returned without another try, and
  // dependencies are not looked at again.
  if (const auto cached = bundleDic().find(bundleName); cached != bundleDic().end()) return cached->second;
  walk_.push_back("GetAssetBundle(" + std::string(bundleName) + ")");
  std::shared_ptr<engine::ResourcePack> pack;
  try {
    pack = OpenWithDependencies(bundleName);
  } catch (const std::exception& e) {
    LogCaught(e.what());
  }
  walk_.pop_back();
  return pack;
}

std::shared_ptr<engine::ResourcePack> LoadAssetsManager::OpenWithDependencies(std::string_view bundleName) {
  const engine::PackManifest* manifest = BundleManifest();
  if (!manifest) throw std::runtime_error("no pack manifest to name the dependencies of " + std::string(bundleName));
  for (const std::string& dependency : manifest->GetAllDependencies(bundleName)) GetAssetBundle(dependency);
  std::shared_ptr<engine::ResourcePack> pack = engine::ResourcePack::Open(GetBundleOptionalFilePath(bundleName));
  // Stored even when null, which remembers the failure. An exception thrown above leaves no entry,
  // so a later request tries again.
  bundleDic()[std::string(bundleName)] = pack;
  return pack;
}

std::optional<BundleAsset> LoadAssetsManager::LoadAsset(std::string_view bundleName, std::string_view assetName) {
  const std::shared_ptr<engine::ResourcePack> pack = GetAssetBundleByName(bundleName);
  if (!pack) return std::nullopt;
  const std::optional<std::string> path = pack->Find(assetName);
  if (!path) return std::nullopt;
  std::optional<std::string> bytes = pack->LoadBytes(*path);
  if (!bytes) return std::nullopt;
  // The result carries the path that Find returned, not the name asked for.
  return BundleAsset{std::string(bundleName), *path, std::move(*bytes)};
}

std::optional<std::vector<std::string>> LoadAssetsManager::GetAllPrefabNameInBundle(std::string_view bundleName) {
  const std::shared_ptr<engine::ResourcePack> pack = GetAssetBundleByName(bundleName);
  if (!pack) return std::nullopt;
  std::vector<std::string> names;
  for (const std::string& path : pack->AssetNames()) names.push_back(ShortName(path));
  return names;
}

void LoadAssetsManager::UnLoadAssetBundle(std::string_view bundleName) { CloseAndForget(bundleName); }

void LoadAssetsManager::UnLoadWithDependen(std::string_view bundleName) {
  // This may load the manifest; when it cannot be read, the pack alone is closed.
  if (const engine::PackManifest* manifest = BundleManifest()) {
    for (const std::string& dependency : manifest->GetAllDependencies(bundleName)) CloseAndForget(dependency);
  }
  CloseAndForget(bundleName);
}

void LoadAssetsManager::UnLoadAllBundle() {
  // Callers may still share these packs, so each is closed explicitly before the map lets go of
  // it.
  for (auto& [name, pack] : bundleDic()) {
    if (pack) pack->Close();
  }
  bundleDic().clear();
  totalAssetBundle.reset();
  _BundleManifest.reset();
  // Templates parsed from the packs are the assets loaded from them.
  if (auto* resources = GameRoot::Current().engine().Find<engine::Resources>()) resources->UnloadAll();
}

void LoadAssetsManager::LogCaught(std::string_view message) const {
  std::string text = std::string(message) + "\n";
  // Innermost call first: an error in B, opened for A, lists GetAssetBundle(B) above
  // GetAssetBundle(A).
  for (auto frame = walk_.rbegin(); frame != walk_.rend(); ++frame) text += "  at LoadAssetsManager." + *frame + "\n";
  text.pop_back();
  engine::Log::Info(text);
}

}  // namespace BundleHotFix
