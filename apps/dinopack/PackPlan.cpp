/*
 * Decides which folders become packs and reads the files of each. PlanPacks joins the fixed game
 * folders with those listed in HotFixConfig.json, turns every path into a PackSource and keeps one
 * per pack name. CollectFiles then walks one source's folder and needs the whole plan to leave out
 * folders that have a pack of their own. Both go through a std::map, so their results come in name
 * order and not in the order the disk lists them.
 */
#include "dinopack/PackPlan.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "BundleHotFix/HotFixConfig.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "engine/io/AtomicFile.h"

namespace dinopack {
namespace {

constexpr const char* kResourcesPart = "Resources";
const char* const kGameFolders[] = {"Resources/Data/CSV", "Resources/UI/Panel", "Resources/Lua"};

std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= allows one more round at the end, so "a/" gives "a" and "", and an empty path gives one
  // empty part. IsFolderPath relies on this to refuse trailing slashes.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A leading or doubled "/" shows up as an empty part, so absolute paths are refused too, and
// without ".." a path cannot climb out of the asset root.
bool IsFolderPath(const std::string& path) {
  if (path.empty() || path.find('\\') != std::string::npos) return false;
  const std::vector<std::string> parts = Parts(path);
  return std::none_of(parts.begin(), parts.end(),
                      [](const std::string& p) { return p.empty() || p == "." || p == ".."; });
}

std::optional<PackSource> SourceFor(const std::string& folderPath, const std::filesystem::path& resources) {
  const std::optional<std::string> name = PackNameFor(folderPath);
  if (!name) return std::nullopt;
  const std::vector<std::string> parts = Parts(folderPath);
  // A path with another first part lies beside the resources folder and keeps its full path as
  // prefix: "Extra/Maps" is read from the parent folder and stored under "Extra/Maps".
  if (parts.front() != kResourcesPart) return PackSource{*name, resources.parent_path() / folderPath, folderPath};
  // Cuts "Resources" and the slash, 10 characters, so "Resources/Data/CSV" leaves "Data/CSV".
  // "Resources" alone leaves nothing, which means the whole folder without a prefix.
  const std::string inside = parts.size() > 1 ? folderPath.substr(std::string_view(kResourcesPart).size() + 1) : "";
  return PackSource{*name, inside.empty() ? resources : resources / inside, inside};
}

std::optional<std::vector<std::string>> ListedFolders(const std::filesystem::path& resources, std::ostream& err) {
  std::vector<std::string> folders(std::begin(kGameFolders), std::end(kGameFolders));
  const std::filesystem::path configFile = resources / "HotFixConfig.json";
  // A missing settings file is normal and leaves just the fixed folders, whereas one that exists
  // but cannot be read or parsed fails the plan.
  if (!std::filesystem::exists(configFile)) return folders;
  std::string text;
  std::string error;
  if (!engine::ReadWholeFile(configFile, text, &error)) {
    err << "dinopack: " << configFile.string() << " is not readable: " << error << "\n";
    return std::nullopt;
  }
  const auto config = BundleHotFix::HotFixConfig::Parse(text, configFile.string());
  if (!config) {
    err << "dinopack: " << configFile.string() << " is not a HotFixConfig settings asset\n";
    return std::nullopt;
  }
  for (const BundleHotFix::PathStruct& item : config->assetDirectoryList) folders.push_back(item.path);
  return folders;
}

bool IsHidden(const std::filesystem::path& path) { return path.filename().string().starts_with("."); }

}  // namespace

std::optional<std::string> PackNameFor(const std::string& folderPath) {
  if (!IsFolderPath(folderPath)) return std::nullopt;
  std::string name = folderPath;
  // Taking each character as unsigned keeps bytes above 127 from reaching tolower as negative
  // values, which is undefined.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return c == '/' ? '.' : static_cast<char>(std::tolower(c)); });
  name += ".n";
  // The check runs on the finished name, because WriteRelease uses exactly this text, plus ".gz",
  // as a file name.
  if (!BundleHotFix::ResourcesInfoData::IsSafeBundleName(name)) return std::nullopt;
  return name;
}

std::optional<std::vector<PackSource>> PlanPacks(const std::filesystem::path& resourcesFolder, std::ostream& err) {
  const std::optional<std::vector<std::string>> folders = ListedFolders(resourcesFolder, err);
  if (!folders) return std::nullopt;
  std::map<std::string, PackSource> byName;
  for (const std::string& folder : *folders) {
    std::optional<PackSource> source = SourceFor(folder, resourcesFolder);
    if (!source) {
      err << "dinopack: \"" << folder << "\" in assetDirectoryList is not a folder below the asset root "
          << "whose pack name holds only letters, digits, \".\", \"_\" and \"-\"\n";
      return std::nullopt;
    }
    // emplace keeps the first entry, so listing "Resources/Lua" again in the settings adds no
    // second pack.
    byName.emplace(source->bundleName, *source);
  }
  std::vector<PackSource> packs;
  packs.reserve(byName.size());
  for (auto& [name, source] : byName) packs.push_back(std::move(source));
  return packs;
}

std::optional<std::map<std::string, std::string>> CollectFiles(const PackSource& source,
                                                               const std::vector<PackSource>& all, std::ostream& err) {
  std::set<std::filesystem::path> otherFolders;
  for (const PackSource& other : all) {
    // Normalised here and again in the walk below, so that two spellings of one folder compare
    // equal.
    if (other.bundleName != source.bundleName) otherFolders.insert(other.folder.lexically_normal());
  }
  std::map<std::string, std::string> files;
  std::error_code ec;
  // A missing folder counts as an empty pack and not as an error; BuildPacks reports it as
  // skipped.
  if (!std::filesystem::is_directory(source.folder, ec)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(source.folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const bool packedElsewhere = it->is_directory() && otherFolders.contains(it->path().lexically_normal());
    if (IsHidden(it->path()) || packedElsewhere) {
      // continue alone would skip just this entry and still walk into the folder. If "Resources"
      // itself is packed, this is what keeps the files of Data/CSV out of its pack.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string relative = it->path().lexically_relative(source.folder).generic_string();
    std::string bytes;
    std::string error;
    if (!engine::ReadWholeFile(it->path(), bytes, &error)) {
      err << "dinopack: " << it->path().string() << " is not readable: " << error << "\n";
      return std::nullopt;
    }
    files[source.entryPrefix.empty() ? relative : source.entryPrefix + "/" + relative] = std::move(bytes);
  }
  // A listing error also ends the loop, so it is checked here; otherwise a half-listed folder
  // would be packed as if complete.
  if (ec) {
    err << "dinopack: " << source.folder.string() << " could not be listed: " << ec.message() << "\n";
    return std::nullopt;
  }
  return files;
}

}  // namespace dinopack
