#include "BundleHotFix/EditorResourcesInfoData.h"

#include <filesystem>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "engine/log/Log.h"

namespace BundleHotFix {

// The authoring machine keeps the list beside its assets folder: the project root is what is left of
// the data path once its "Assets" is removed.
void EditorResourcesInfoData::Init() {
  const std::filesystem::path assets =
      std::filesystem::path(AssetBundleFilePath::ApplicationDataPath()).lexically_normal();
  const std::filesystem::path folder = assets.has_filename() ? assets : assets.parent_path();
  InitFromPath((folder.parent_path() / "AssetBundles" / ResourcesInfoData::fileName).string());
}

// idDict stays empty unless a list was read, so the lookups need not ask isExistFile.
bool EditorResourcesInfoData::InitFromPath(const std::string& path) {
  idDict.clear();
  isExistFile = std::filesystem::is_regular_file(path);
  if (!isExistFile) return true;
  if (!InitDataFromPath(path)) return false;
  InitDataID();
  return true;
}

void EditorResourcesInfoData::InitDataID() {
  idDict.clear();
  for (int id = 1; id <= DataRow; ++id) idDict[GetProperty("bundleName", id)] = id;
}

int EditorResourcesInfoData::IdOf(const std::string& bundleName) const {
  const auto found = idDict.find(bundleName);
  return found == idDict.end() ? -1 : found->second;
}

std::string EditorResourcesInfoData::GetHashCode(const std::string& bundleName) {
  const int id = IdOf(bundleName);
  return id > 0 ? GetProperty("hashCode", id) : std::string();
}

int EditorResourcesInfoData::GetVersionCode(const std::string& bundleName) {
  const int id = IdOf(bundleName);
  if (id < 0) return 0;
  return csv::ParseInt(GetProperty("versionCode", id)).value_or(0);
}

int EditorResourcesInfoData::GetNextVersionCode(const std::string& bundleName) {
  if (!isExistFile) {
    engine::Log::Info("No AssetInfo file ");
    return 1;
  }
  if (IdOf(bundleName) < 0) {
    engine::Log::Info("New Bundle");
    return 1;
  }
  return GetVersionCode(bundleName) + 1;
}

}  // namespace BundleHotFix
