#pragma once
// Built-in resources: files under assets/Resources addressed by path without extension,
// and parsed template files, cached after their first load.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Paths.h"

namespace engine {

struct TextAsset {
  std::string name;  // file name without extension
  std::string text;
};

class Resources {
 public:
  explicit Resources(const Paths& paths) : root_(paths.ResourcesDir()), scenes_(paths.ScenesDir()) {}

  /// The text of the asset at path (no extension), or nothing when there is none.
  std::optional<std::string> LoadText(std::string_view path) const;
  /// Every text asset directly in folder, in name order.
  std::vector<TextAsset> LoadAllTexts(std::string_view folder) const;
  /// A parsed template (path + ".json"); null after one error line when missing or malformed.
  const nlohmann::json* LoadTemplate(std::string_view path);
  /// As LoadTemplate, but null without a line when there is no such template file.
  const nlohmann::json* LoadTemplateIfPresent(std::string_view path);
  /// A parsed scene file from the scenes folder; null after one error line.
  const nlohmann::json* LoadSceneFile(std::string_view name);
  /// Where a template path was read from, for error lines.
  std::string TemplateLabel(std::string_view path) const;

  std::filesystem::path Root() const { return root_; }

 private:
  std::optional<std::filesystem::path> FindAsset(std::string_view path) const;
  const nlohmann::json* LoadJsonFile(const std::filesystem::path& file, const std::string& label);

  std::filesystem::path root_;
  std::filesystem::path scenes_;
  std::map<std::string, nlohmann::json, std::less<>> cache_;
};

/// Whether a file with this extension (".csv", or none) is a text asset.
bool IsTextExtension(const std::filesystem::path& ext);

/// Parses JSON text; null after one error line naming label and the byte where parsing stopped.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string_view label);

}  // namespace engine
