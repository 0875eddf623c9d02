#pragma once
// Module assets: built-in resources, object templates and scene files, the component registry that
// turns their fields into components, and the scene manager.
// Depends on: core (objects, components), io (files, paths), log.
//
// Resources answers texts and templates from an ordered list of sources, the front one first; the
// built-in folder is always the last. Parsed templates are cached by path until they are unloaded.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ResourceSource.h"
#include "engine/io/Paths.h"

namespace engine {

class Resources {
 public:
  explicit Resources(const Paths& paths);

  /// Puts source in front of the others: from now on its texts and templates win. Drops every cached
  /// template, so that nothing read before it shadows it.
  void AddSourceInFront(std::unique_ptr<ResourceSource> source);
  /// Takes out and destroys a source put in front earlier, dropping every cached template; false
  /// (nothing changes) for a source not in the list or the built-in folder.
  bool RemoveSource(const ResourceSource& source);

  /// The text of the asset at path (no extension), or nothing when there is none.
  std::optional<std::string> LoadText(std::string_view path) const;
  /// The built-in file of the asset at path (no extension) with the first of extensions present, or nothing.
  std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                std::initializer_list<std::string_view> extensions) const;
  /// Every text asset directly in folder, in name order, all from the first source that has the folder.
  std::vector<TextAsset> LoadAllTexts(std::string_view folder) const;
  /// A parsed template (path + ".json"); null after one error line when missing or malformed.
  /// A held document stays valid after it is unloaded; the next load reads the file again.
  std::shared_ptr<const nlohmann::json> LoadTemplate(std::string_view path);
  /// As LoadTemplate, but null without a line when there is no such template.
  std::shared_ptr<const nlohmann::json> LoadTemplateIfPresent(std::string_view path);
  /// Where a template path was read from, for error lines.
  std::string TemplateLabel(std::string_view path) const;

  /// Drops the cached template at path; whether there was one.
  bool Unload(std::string_view path);
  /// Drops every cached template under folder, its subfolders included; how many.
  size_t UnloadFolder(std::string_view folder);
  /// Drops every cached template; how many.
  size_t UnloadAll();

  /// A parsed scene file from the scenes folder; null after one error line. Scenes are not resources:
  /// the unload calls leave them.
  const nlohmann::json* LoadSceneFile(std::string_view name);

  std::filesystem::path Root() const { return root_; }

 private:
  struct CachedTemplate {
    std::shared_ptr<const nlohmann::json> doc;
    std::string label;
  };
  enum class Missing { kLog, kQuiet };
  std::shared_ptr<const nlohmann::json> Load(std::string_view path, Missing missing);

  std::filesystem::path root_;
  std::filesystem::path scenes_;
  std::vector<std::unique_ptr<ResourceSource>> sources_;  // front first; the built-in folder last
  std::map<std::string, CachedTemplate, std::less<>> templates_;
  std::map<std::string, nlohmann::json, std::less<>> scenes_cache_;
};

/// Whether a file with this extension (".csv", or none) is a text asset.
bool IsTextExtension(const std::filesystem::path& ext);

/// Parses JSON text; null after one error line naming label and why parsing stopped.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string_view label);

}  // namespace engine
