/*
 * Loads templates and texts by pack and asset name through LoadAssetsManager, then lets the
 * BundleAsset convert itself. A missing asset and one of the wrong kind end alike, in one "load
 * fail" line here and an empty result.
 */
#include "BundleHotFix/BundleLoadManager.h"

#include "BundleHotFix/LoadAssetsManager.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace BundleHotFix {

void BundleLoadManager::Init() { gameObject().MarkPersistent(); }

engine::GameObject* BundleLoadManager::LoadPrefab(const std::string& name, ResType loadType) {
  const ResType mode = loadType == ResType::None ? curResType : loadType;
  // Any other mode gives null without an error line.
  if (mode != ResType::AssetBundle) return nullptr;
  // The suffix goes into the object's name as well: "Cube" gives an object named "Cube.prefab".
  return AssetBundleLoad(std::string(prefabBundleName), name + ".prefab");
}

engine::GameObject* BundleLoadManager::AssetBundleLoad(const std::string& bundleName, const std::string& name) {
  const std::optional<BundleAsset> asset = LoadAssetsManager::Instance()->LoadAsset(bundleName, name);
  engine::GameObject* instance = asset ? asset->Instantiate(gameObject().engine(), name) : nullptr;
  if (!instance) engine::Log::Error(bundleName + " load fail");
  return instance;
}

std::optional<engine::TextAsset> BundleLoadManager::AssetBundleLoadText(const std::string& bundleName,
                                                                        const std::string& name) {
  const std::optional<BundleAsset> asset = LoadAssetsManager::Instance()->LoadAsset(bundleName, name);
  std::optional<engine::TextAsset> text = asset ? asset->AsText() : std::nullopt;
  if (!text) engine::Log::Error(bundleName + " load fail");
  return text;
}

}  // namespace BundleHotFix
