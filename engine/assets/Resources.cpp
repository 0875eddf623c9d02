/*
 * Answers text and template requests by asking an ordered list of sources until one does not
 * report the item absent. Parsed templates go into a cache that the unload calls and changes to
 * the source list empty; scene files are read straight from their own folder into a separate cache
 * that keeps them. Paths are checked for absolute form and ".." parts before they reach a source
 * or the disk.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <utility>

#include "engine/assets/FolderSource.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace engine {
namespace {
// Paths come from data files; one that climbs out of the resources folder is not a resource.
bool IsSafeRelative(std::string_view path) {
  const std::filesystem::path p(path);
  if (p.is_absolute()) return false;
  // Compares whole path parts: "a/../b" is refused even though it stays inside, while "a..b"
  // passes.
  return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

bool IsUnder(std::string_view path, std::string_view folder) {
  if (folder.empty()) return true;
  // One trailing slash is dropped, so "UI" and "UI/" mean the same. Both match "UI/Menu" but not
  // "UIKit/Menu", whose character at index 2 is "K", nor "UI" itself.
  if (folder.back() == '/') folder.remove_suffix(1);
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}
}  // namespace

// parse_error derives from the general JSON exception, so its handler has to come first or the
// byte position would be lost.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string_view label) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error(std::string(label) + ": not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what());
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double is refused after the syntax is fine, without a byte position.
    Log::Error(std::string(label) + ": not valid JSON: " + e.what());
  }
  return std::nullopt;
}

// The built-in folder goes in first and stays at the back; RemoveSource and TemplateLabel rely on
// the list never being empty.
Resources::Resources(const Paths& paths) : root_(paths.ResourcesDir()), scenes_(paths.ScenesDir()) {
  sources_.push_back(std::make_unique<FolderSource>(root_, "Resources/"));
}

void Resources::AddSourceInFront(std::unique_ptr<ResourceSource> source) {
  sources_.insert(sources_.begin(), std::move(source));
  UnloadAll();
}

bool Resources::RemoveSource(const ResourceSource& source) {
  // The search ends before the last element, so the built-in folder is never matched and the end
  // marker doubles as "not found".
  const auto front = std::find_if(sources_.begin(), std::prev(sources_.end()),
                                  [&source](const auto& held) { return held.get() == &source; });
  if (front == std::prev(sources_.end())) return false;
  // This destroys the source, so the caller's reference to it must not be used afterwards.
  sources_.erase(front);
  UnloadAll();
  return true;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  if (!IsSafeRelative(path)) return std::nullopt;
  for (const auto& source : sources_) {
    std::string text;
    std::string error;
    switch (source->ReadText(path, text, error)) {
      case SourceRead::kAbsent:
        continue;
      case SourceRead::kRead:
        return text;
      // A failed read ends the search: a source further back is not asked, so a broken asset shows
      // up as an error rather than as another source's copy.
      case SourceRead::kFailed:
        Log::Error("resource " + std::string(path) + " not read: " + error);
        return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> Resources::FindFile(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions) const {
  if (!IsSafeRelative(path)) return std::nullopt;
  // Looks only in the built-in folder, not in the other sources. The order of extensions is the
  // order of preference.
  for (std::string_view ext : extensions) {
    std::filesystem::path file = root_ / (std::string(path) + std::string(ext));
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

std::vector<TextAsset> Resources::LoadAllTexts(std::string_view folder) const {
  if (!IsSafeRelative(folder)) return {};
  for (const auto& source : sources_) {
    // A source that has the folder answers for it alone, even with an empty list; lists are not
    // merged across sources.
    if (auto assets = source->ReadAllTexts(folder)) return std::move(*assets);
  }
  return {};
}

std::string Resources::TemplateLabel(std::string_view path) const {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second.label;
  // With nothing cached, the path is named as the built-in folder would name it, which is also how
  // Load reports a missing template.
  return sources_.back()->TemplateLabel(path);
}

std::shared_ptr<const nlohmann::json> Resources::Load(std::string_view path, Missing missing) {
  // The cache is asked before the path check, which is sound because only paths that passed it are
  // ever stored.
  if (auto it = templates_.find(path); it != templates_.end()) return it->second.doc;
  if (!IsSafeRelative(path)) {
    if (missing == Missing::kLog) Log::Error(TemplateLabel(path) + ": not a path inside the resources folder");
    return nullptr;
  }
  for (const auto& source : sources_) {
    std::string text;
    std::string error;
    const SourceRead read = source->ReadTemplate(path, text, error);
    if (read == SourceRead::kAbsent) continue;
    const std::string label = source->TemplateLabel(path);
    if (read == SourceRead::kFailed) {
      Log::Error(label + ": not read (" + error + ")");
      return nullptr;
    }
    auto doc = ParseJsonText(text, label);
    if (!doc) return nullptr;
    auto shared = std::make_shared<const nlohmann::json>(std::move(*doc));
    // Only a parsed document is cached, so a missing or malformed template is looked for again on
    // the next call. The cache shares ownership with callers, whose documents survive an unload.
    templates_[std::string(path)] = CachedTemplate{shared, label};
    return shared;
  }
  if (missing == Missing::kLog) Log::Error(TemplateLabel(path) + ": missing");
  return nullptr;
}

std::shared_ptr<const nlohmann::json> Resources::LoadTemplate(std::string_view path) {
  return Load(path, Missing::kLog);
}

std::shared_ptr<const nlohmann::json> Resources::LoadTemplateIfPresent(std::string_view path) {
  return Load(path, Missing::kQuiet);
}

bool Resources::Unload(std::string_view path) {
  auto it = templates_.find(path);
  if (it == templates_.end()) return false;
  templates_.erase(it);
  return true;
}

size_t Resources::UnloadFolder(std::string_view folder) {
  return std::erase_if(templates_, [folder](const auto& entry) { return IsUnder(entry.first, folder); });
}

// Swaps in an empty map and counts the old one before it is destroyed.
size_t Resources::UnloadAll() { return std::exchange(templates_, {}).size(); }

const nlohmann::json* Resources::LoadSceneFile(std::string_view name) {
  const std::string label = "Scenes/" + std::string(name) + ".json";
  if (auto it = scenes_cache_.find(label); it != scenes_cache_.end()) return &it->second;
  if (!IsSafeRelative(name)) {
    Log::Error(label + ": not a scene name");
    return nullptr;
  }
  std::string text;
  std::string error;
  if (!ReadWholeFile(scenes_ / (std::string(name) + ".json"), text, &error)) {
    Log::Error(label + ": missing (" + error + ")");
    return nullptr;
  }
  auto doc = ParseJsonText(text, label);
  if (!doc) return nullptr;
  // Map nodes do not move when others are added, and no method erases scenes, so the pointer stays
  // good as long as this object lives.
  return &scenes_cache_.emplace(label, std::move(*doc)).first->second;
}

}  // namespace engine
