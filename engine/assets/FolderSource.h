#pragma once
#include <filesystem>
#include <string>

#include "engine/assets/ResourceSource.h"

namespace engine {

/// Texts and templates read from a folder of plain files, such as the built-in assets/Resources.
/// A text asset is any file with a text extension whose name without extension is the asset's.
class FolderSource : public ResourceSource {
 public:
  /// root: the folder; labelPrefix: what template labels start with ("Resources/").
  FolderSource(std::filesystem::path root, std::string labelPrefix);

  SourceRead ReadText(std::string_view path, std::string& text, std::string& error) const override;
  std::optional<std::vector<TextAsset>> ReadAllTexts(std::string_view folder) const override;
  SourceRead ReadTemplate(std::string_view path, std::string& text, std::string& error) const override;
  std::string TemplateLabel(std::string_view path) const override;

 private:
  std::optional<std::filesystem::path> FindAsset(std::string_view path) const;

  std::filesystem::path root_;
  std::string labelPrefix_;
};

}  // namespace engine
