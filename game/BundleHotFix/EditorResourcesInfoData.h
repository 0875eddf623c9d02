#pragma once
// The resource list of the last release built on the authoring machine; the pack tool reads it to
// decide the next version of each pack. The game itself never uses it.
#include <string>
#include <unordered_map>

#include "BundleHotFix/CsvDataBase.h"
#include "BundleHotFix/SingletonBase.h"

namespace BundleHotFix {

class EditorResourcesInfoData : public CsvDataBase, public SingletonBase<EditorResourcesInfoData> {
 public:
  bool isExistFile = false;
  std::unordered_map<std::string, int> idDict;

  /// Reads "AssetBundles/ResourceInfoData.csv" of the project (the folder above the assets folder).
  void Init() override;
  /// Reads the list at path; a missing file leaves isExistFile false. False (one line) when unusable.
  bool InitFromPath(const std::string& path);
  void InitDataID();

  /// The pack's "hashCode", empty when the file was not found or the pack is not listed.
  std::string GetHashCode(const std::string& bundleName);
  /// The pack's "versionCode", 0 when the file was not found or the pack is not listed.
  int GetVersionCode(const std::string& bundleName);
  /// One more than the pack's version; 1 with "No AssetInfo file " or "New Bundle" (information).
  int GetNextVersionCode(const std::string& bundleName);

 private:
  int IdOf(const std::string& bundleName) const;
};

}  // namespace BundleHotFix
