/*
 * Finds assets under a root folder and reads them. A text is looked up by scanning its folder for
 * a file with the right stem and a text extension, while a template is the path plus ".json". A
 * file that is not there gives kAbsent, and one that is found but cannot be read gives kFailed.
 */
#include "engine/assets/FolderSource.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/io/AtomicFile.h"

namespace engine {

bool IsTextExtension(const std::filesystem::path& ext) {
  // The dot belongs to each entry because path::extension() returns it.
  static const char* const kText[] = {".txt", ".csv", ".json", ".lua", ".bytes", ".xml", ""};
  return std::any_of(std::begin(kText), std::end(kText), [&ext](const char* e) { return ext == e; });
}

namespace {

SourceRead ReadFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  return ReadWholeFile(file, text, &error) ? SourceRead::kRead : SourceRead::kFailed;
}
}  // namespace

FolderSource::FolderSource(std::filesystem::path root, std::string labelPrefix)
    : root_(std::move(root)), labelPrefix_(std::move(labelPrefix)) {}

std::optional<std::filesystem::path> FolderSource::FindAsset(std::string_view path) const {
  const std::filesystem::path wanted = root_ / std::filesystem::path(path);
  const std::filesystem::path folder = wanted.parent_path();
  // Takes filename() rather than stem(), as the asset path has no extension: "level.1" must stay
  // whole to match level.1.txt.
  const std::string stem = wanted.filename().string();
  std::error_code ec;
  std::optional<std::filesystem::path> best;
  // With ec passed in, a folder that cannot be opened gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file() || entry.path().stem() != stem) continue;
    if (!IsTextExtension(entry.path().extension())) continue;
    // Directory order is unspecified, so the smallest path wins: of a.txt and a.csv, a.csv is
    // chosen.
    if (!best || entry.path() < *best) best = entry.path();
  }
  return best;
}

SourceRead FolderSource::ReadText(std::string_view path, std::string& text, std::string& error) const {
  const auto file = FindAsset(path);
  return file ? ReadFile(*file, text, error) : SourceRead::kAbsent;
}

std::optional<std::vector<TextAsset>> FolderSource::ReadAllTexts(std::string_view folder) const {
  std::error_code ec;
  std::filesystem::directory_iterator entries(root_ / std::filesystem::path(folder), ec);
  // nullopt means the folder could not be opened; an open folder without texts gives an empty
  // list.
  if (ec) return std::nullopt;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : entries) {
    if (entry.is_regular_file() && IsTextExtension(entry.path().extension())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
  std::vector<TextAsset> assets;
  for (const auto& file : files) {
    std::string text;
    if (ReadWholeFile(file, text)) assets.push_back({file.stem().string(), std::move(text)});
  }
  return assets;
}

SourceRead FolderSource::ReadTemplate(std::string_view path, std::string& text, std::string& error) const {
  const std::filesystem::path file = root_ / (std::string(path) + ".json");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return SourceRead::kAbsent;
  return ReadFile(file, text, error);
}

std::string FolderSource::TemplateLabel(std::string_view path) const {
  return labelPrefix_ + std::string(path) + ".json";
}

}  // namespace engine
