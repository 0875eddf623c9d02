#include "engine/assets/Resources.h"

#include <algorithm>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace engine {

bool IsTextExtension(const std::filesystem::path& ext) {
  static const char* const kText[] = {".txt", ".csv", ".json", ".lua", ".bytes", ".xml", ""};
  return std::any_of(std::begin(kText), std::end(kText), [&ext](const char* e) { return ext == e; });
}

namespace {

// Paths come from data files; one that climbs out of the resources folder is not a resource.
bool IsSafeRelative(std::string_view path) {
  const std::filesystem::path p(path);
  if (p.is_absolute()) return false;
  return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}
}  // namespace

std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string_view label) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error(std::string(label) + ": not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what());
    return std::nullopt;
  }
}

std::optional<std::filesystem::path> Resources::FindAsset(std::string_view path) const {
  if (!IsSafeRelative(path)) return std::nullopt;
  const std::filesystem::path wanted = root_ / std::filesystem::path(path);
  const std::filesystem::path folder = wanted.parent_path();
  const std::string stem = wanted.filename().string();
  std::error_code ec;
  std::optional<std::filesystem::path> best;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file() || entry.path().stem() != stem) continue;
    if (!IsTextExtension(entry.path().extension())) continue;
    if (!best || entry.path() < *best) best = entry.path();
  }
  return best;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  const auto file = FindAsset(path);
  if (!file) return std::nullopt;
  std::string text;
  std::string error;
  if (!ReadWholeFile(*file, text, &error)) {
    Log::Error("resource " + std::string(path) + " not read: " + error);
    return std::nullopt;
  }
  return text;
}

std::vector<TextAsset> Resources::LoadAllTexts(std::string_view folder) const {
  std::vector<TextAsset> assets;
  if (!IsSafeRelative(folder)) return assets;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / std::filesystem::path(folder), ec)) {
    if (entry.is_regular_file() && IsTextExtension(entry.path().extension())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
  for (const auto& file : files) {
    std::string text;
    if (ReadWholeFile(file, text)) assets.push_back({file.stem().string(), std::move(text)});
  }
  return assets;
}

std::string Resources::TemplateLabel(std::string_view path) const { return "Resources/" + std::string(path) + ".json"; }

const nlohmann::json* Resources::LoadJsonFile(const std::filesystem::path& file, const std::string& label) {
  if (auto it = cache_.find(label); it != cache_.end()) return &it->second;
  std::string text;
  std::string error;
  if (!ReadWholeFile(file, text, &error)) {
    Log::Error(label + ": missing (" + error + ")");
    return nullptr;
  }
  auto doc = ParseJsonText(text, label);
  if (!doc) return nullptr;
  return &cache_.emplace(label, std::move(*doc)).first->second;
}

const nlohmann::json* Resources::LoadTemplate(std::string_view path) {
  const std::string label = TemplateLabel(path);
  if (!IsSafeRelative(path)) {
    Log::Error(label + ": not a path inside the resources folder");
    return nullptr;
  }
  return LoadJsonFile(root_ / (std::string(path) + ".json"), label);
}

const nlohmann::json* Resources::LoadTemplateIfPresent(std::string_view path) {
  if (!IsSafeRelative(path)) return nullptr;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(root_ / (std::string(path) + ".json"), ec)) return nullptr;
  return LoadTemplate(path);
}

const nlohmann::json* Resources::LoadSceneFile(std::string_view name) {
  const std::string label = "Scenes/" + std::string(name) + ".json";
  if (!IsSafeRelative(name)) {
    Log::Error(label + ": not a scene name");
    return nullptr;
  }
  return LoadJsonFile(scenes_ / (std::string(name) + ".json"), label);
}

}  // namespace engine
