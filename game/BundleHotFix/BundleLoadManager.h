#pragma once
// The hot-update module's own small loader, used by its example scene driver SceneLoadPrefab: object
// templates from the example pack "bundlehotfix.example.prefab.n".
#include <optional>
#include <string>
#include <string_view>

#include "BundleHotFix/MonoSingletonBase.h"
#include "BundleHotFix/ResType.h"
#include "engine/assets/ResourceSource.h"

namespace engine {
class GameObject;
}

namespace BundleHotFix {

class BundleLoadManager : public MonoSingletonBase<BundleLoadManager> {
 public:
  static constexpr std::string_view prefabBundleName = "bundlehotfix.example.prefab.n";

  ResType curResType = ResType::AssetBundle;

  /// Keeps the loader across scene loads.
  void Init() override;
  /// A new instance of the example template name (asset name + ".prefab"), named so; loadType None
  /// means curResType. Nothing in any mode but AssetBundle.
  engine::GameObject* LoadPrefab(const std::string& name, ResType loadType);
  /// A new instance of the template name of the pack, named name; nothing after "<pack> load fail".
  engine::GameObject* AssetBundleLoad(const std::string& bundleName, const std::string& name);
  /// The text asset name of the pack; nothing after "<pack> load fail".
  std::optional<engine::TextAsset> AssetBundleLoadText(const std::string& bundleName, const std::string& name);
};

}  // namespace BundleHotFix
