#pragma once
// Which folders become which packs. A folder is named by its path below the asset root (the folder
// that holds the resources folder): lower-cased, "/" turned into ".", ".n" appended, so
// "Resources/Data/CSV" becomes "resources.data.csv.n" whatever the resources folder is called on disk.
// Data/CSV, UI/Panel and Lua are always packed; HotFixConfig's assetDirectoryList may add more.
// A file belongs to the deepest packed folder that holds it; hidden files are left out.
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dinopack {

struct PackSource {
  std::string bundleName;        // "resources.data.csv.n"
  std::filesystem::path folder;  // where its files are on disk
  std::string entryPrefix;       // the folder's path inside the pack: "Data/CSV"
};

/// The pack name of a folder path below the asset root; nothing when it is no such path or the name is unsafe.
std::optional<std::string> PackNameFor(const std::string& folderPath);

/// The packs of the resources folder, in name order; nothing after one line on err for a bad setting.
std::optional<std::vector<PackSource>> PlanPacks(const std::filesystem::path& resourcesFolder, std::ostream& err);

/// The files of a pack (path inside the pack -> bytes); nothing after one line on err when one is unreadable.
std::optional<std::map<std::string, std::string>> CollectFiles(const PackSource& source,
                                                               const std::vector<PackSource>& all, std::ostream& err);

}  // namespace dinopack
