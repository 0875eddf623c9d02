#pragma once
// The resource packs of the update folder as a source of the engine's resources, put in front of the
// built-in folder when the game switches to packs. A resource path is looked up in the pack of its
// folder, named as the pack tool names it ("UI/Panel/MainPanel" -> "resources.ui.panel.n", where the
// asset is "UI/Panel/MainPanel.json"), then in the packs of the folders above; only packs the
// manifest lists are asked, all through LoadAssetsManager and its cache.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ResourceSource.h"

namespace BundleHotFix {

class AssetBundleSource : public engine::ResourceSource {
 public:
  /// The pack that holds the folder folderPath of the built-in resources: "Data/CSV" -> "resources.data.csv.n".
  static std::string BundleNameOfFolder(std::string_view folderPath);

  engine::SourceRead ReadText(std::string_view path, std::string& text, std::string& error) const override;
  std::optional<std::vector<engine::TextAsset>> ReadAllTexts(std::string_view folder) const override;
  engine::SourceRead ReadTemplate(std::string_view path, std::string& text, std::string& error) const override;
  std::string TemplateLabel(std::string_view path) const override;

 private:
  struct Found {
    std::string bundleName;
    std::string entry;
  };
  template <class Fits>
  static std::optional<Found> Locate(std::string_view path, const Fits& fits);
  static engine::SourceRead Read(const std::optional<Found>& found, std::string& text, std::string& error);
};

}  // namespace BundleHotFix
