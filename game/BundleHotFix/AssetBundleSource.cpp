/*
 * Answers resource requests from the update folder's packs. Each lookup turns the path's folder
 * into a list of candidate packs, deepest first, and searches their entry names; Read then loads
 * the bytes of the entry that Locate found. Texts match by folder and stem, templates by their
 * exact ".json" name. Nothing is kept here between calls: packs and manifest come from
 * LoadAssetsManager every time.
 */
#include "BundleHotFix/AssetBundleSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "BundleHotFix/LoadAssetsManager.h"
#include "engine/assets/Resources.h"

namespace BundleHotFix {
namespace {

// A path without "/" has the empty parent, which stands for the root folder; "UI/Panel" gives
// "UI", then "". The result is a view into path and lives no longer than its text.
std::string_view ParentOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The listed packs that may hold something in folder, the deepest folder's first. Without a manifest
// pack in the update folder there are none: the built-in resources answer, and nothing is logged.
std::vector<std::string> CandidatePacks(std::string_view folder) {
  std::vector<std::string> packs;
  LoadAssetsManager& loader = *LoadAssetsManager::Instance();
  std::error_code ec;
  // Asked before BundleManifest, so that a missing manifest pack ends the search quietly. The
  // error code keeps a failing file check from throwing; it then counts as missing.
  if (!std::filesystem::exists(loader.GetBundleOptionalFilePath(engine::PackManifest::packName), ec)) return packs;
  const engine::PackManifest* manifest = loader.BundleManifest();
  if (!manifest) return packs;
  // Climbs one folder per round: "UI/Panel" tries resources.ui.panel.n, resources.ui.n and
  // resources.n. The root is tried too, since the empty check comes after the listing.
  for (;;) {
    std::string name = AssetBundleSource::BundleNameOfFolder(folder);
    if (manifest->Lists(name)) packs.push_back(std::move(name));
    if (folder.empty()) return packs;
    folder = ParentOf(folder);
  }
}

// The wanted path carries no extension: "Data/CSV/Level" matches "Data/CSV/Level.csv", but neither
// "Data/Level.csv" nor an entry whose extension is not a text one.
bool IsTextIn(const std::filesystem::path& entry, const std::filesystem::path& wanted) {
  return entry.parent_path() == wanted.parent_path() && entry.stem() == wanted.filename() &&
         engine::IsTextExtension(entry.extension());
}

}  // namespace

std::string AssetBundleSource::BundleNameOfFolder(std::string_view folderPath) {
  std::string name = folderPath.empty() ? "Resources" : "Resources/" + std::string(folderPath);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 can be in a plain char.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return c == '/' ? '.' : static_cast<char>(std::tolower(c)); });
  return name + ".n";
}

// Returns the first entry that fits in the deepest pack, so a folder's own pack wins over those
// above it. A pack that can't be had is passed over and the search goes on upwards.
template <class Fits>
std::optional<AssetBundleSource::Found> AssetBundleSource::Locate(std::string_view path, const Fits& fits) {
  for (const std::string& bundleName : CandidatePacks(ParentOf(path))) {
    const auto pack = LoadAssetsManager::Instance()->GetAssetBundleByName(bundleName);
    if (!pack) continue;
    const auto& names = pack->AssetNames();
    const auto entry = std::find_if(names.begin(), names.end(), fits);
    if (entry != names.end()) return Found{bundleName, *entry};
  }
  return std::nullopt;
}

// Keeps two outcomes apart: nothing found is kAbsent with no error text, while an entry that was
// listed but gives no bytes is kFailed. text is written only on success.
engine::SourceRead AssetBundleSource::Read(const std::optional<Found>& found, std::string& text, std::string& error) {
  if (!found) return engine::SourceRead::kAbsent;
  const auto pack = LoadAssetsManager::Instance()->GetAssetBundleByName(found->bundleName);
  std::optional<std::string> bytes = pack ? pack->LoadBytes(found->entry) : std::nullopt;
  if (!bytes) {
    error = found->entry + " is damaged in the pack " + found->bundleName;
    return engine::SourceRead::kFailed;
  }
  text = std::move(*bytes);
  return engine::SourceRead::kRead;
}

engine::SourceRead AssetBundleSource::ReadText(std::string_view path, std::string& text, std::string& error) const {
  const std::filesystem::path wanted(path);
  return Read(Locate(path, [&wanted](const std::string& entry) { return IsTextIn(entry, wanted); }), text, error);
}

engine::SourceRead AssetBundleSource::ReadTemplate(std::string_view path, std::string& text, std::string& error) const {
  const std::string file = std::string(path) + ".json";
  return Read(Locate(path, [&file](const std::string& entry) { return entry == file; }), text, error);
}

std::optional<std::vector<engine::TextAsset>> AssetBundleSource::ReadAllTexts(std::string_view folder) const {
  const std::filesystem::path wanted(folder);
  const std::string ownPack = BundleNameOfFolder(folder);
  // The closing "/" keeps "Data" from matching "Database/x.csv".
  const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
  for (const std::string& bundleName : CandidatePacks(folder)) {
    const auto pack = LoadAssetsManager::Instance()->GetAssetBundleByName(bundleName);
    if (!pack) continue;
    const auto& names = pack->AssetNames();
    // The folder's own pack holds the folder even when empty; a pack above only when it has files there.
    const bool holdsFolder = bundleName == ownPack || std::any_of(names.begin(), names.end(), [&prefix](const auto& e) {
                               return e.starts_with(prefix);
                             });
    if (!holdsFolder) continue;
    std::vector<engine::TextAsset> assets;
    for (const std::string& entry : names) {
      const std::filesystem::path file(entry);
      // Only files directly in the folder count; those in subfolders are left out, though they do
      // make holdsFolder true.
      if (file.parent_path() != wanted || !engine::IsTextExtension(file.extension())) continue;
      if (std::optional<std::string> bytes = pack->LoadBytes(entry)) assets.push_back({file.stem().string(), *bytes});
    }
    // The first pack that holds the folder answers alone, even with an empty list; packs are not
    // merged. Only when none holds it does the caller get nullopt.
    return assets;
  }
  return std::nullopt;
}

std::string AssetBundleSource::TemplateLabel(std::string_view path) const {
  const std::string file = std::string(path) + ".json";
  const std::optional<Found> found = Locate(path, [&file](const std::string& entry) { return entry == file; });
  // When no pack has the template, the label names the pack of its own folder, where it would be
  // looked for first.
  return (found ? found->bundleName : BundleNameOfFolder(ParentOf(path))) + "/" + file;
}

}  // namespace BundleHotFix
