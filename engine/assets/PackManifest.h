#pragma once
// The manifest of a set of resource packs: which packs exist and which packs each one needs open
// first. It travels as the JSON asset "AssetBundleManifest.json" in its own pack "Bundle":
//   { "packs": { "<pack name>": ["<direct dependency>", ...], ... } }
// Names in name order, dependencies in the order given. Depends on: ResourcePack, nlohmann/json.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourcePack;

class PackManifest {
 public:
  static constexpr std::string_view packName = "Bundle";
  static constexpr std::string_view assetName = "AssetBundleManifest.json";

  /// The manifest held by pack; nothing after one error line when it is absent or malformed.
  static std::optional<PackManifest> Load(const ResourcePack& pack);
  /// The manifest in text; nothing after one error line naming label when malformed.
  static std::optional<PackManifest> Parse(std::string_view text, std::string_view label);
  /// The manifest as JSON text; the same manifest always gives the same text.
  std::string ToText() const;

  /// Lists pack with its direct dependencies, replacing an earlier entry.
  void SetDependencies(const std::string& pack, std::vector<std::string> dependencies);
  /// Whether pack is listed.
  bool Lists(std::string_view pack) const { return packs_.find(pack) != packs_.end(); }
  /// Every listed pack, in name order.
  std::vector<std::string> GetAllAssetBundles() const;
  /// The packs pack names itself; empty for an unlisted pack.
  std::vector<std::string> GetDirectDependencies(std::string_view pack) const;
  /// Every pack that pack needs, directly or through others: nearest first, each once, never pack itself.
  std::vector<std::string> GetAllDependencies(std::string_view pack) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> packs_;
};

}  // namespace engine
