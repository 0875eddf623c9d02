#pragma once
// A resource list ("ResourceInfoData.csv"): one row per pack, in five columns
//   id,bundleName,versionCode,crc,hashCode
// rows separated by carriage returns. "hashCode" is the lower-case hex SHA-256 and "crc" the decimal
// CRC-32 of the pack file as it lies in the update folder (after unpacking its ".gz").
#include <string>
#include <string_view>
#include <unordered_map>

#include "BundleHotFix/CsvDataBase.h"

namespace BundleHotFix {

class ResourcesInfoData : public CsvDataBase {
 public:
  static constexpr std::string_view fileName = "ResourceInfoData.csv";
  static constexpr std::string_view header = "id,bundleName,versionCode,crc,hashCode";

  std::unordered_map<std::string, int> dicVersionCode;

  /// Loads the list from str; false (one error line, an empty list) when it is not a resource list.
  bool InitFromString(std::string str);
  /// Loads the list file at path (UTF-8, a byte-order mark skipped); false as InitFromString.
  bool InitFromPath(const std::string& path);
  /// Rebuilds dicVersionCode; false (one error line) for a version that is no integer or a pack listed twice.
  bool InitDicVerCode();

  std::string GetBundleName(int id);
  /// The pack's version, 0 when the cell is not an integer.
  int GetVersionCode(int id);
  std::string GetCRC(int id);
  std::string GetHashCode(int id);
  /// The id of the first row naming bundleName, -1 when none does.
  int GetIDByBundleName(const std::string& bundleName);
  bool IsExistBundle(const std::string& bundleName);
  /// The listed version of the pack, -1 when the list does not name it.
  int GetVersionCodeByBundleName(const std::string& bundleName);
  void SetVersionCode(int id, int code);
  void SetCRC(int id, const std::string& crc);
  void SetHashCode(int id, const std::string& hashCode);

  /// The longest pack name: a file name of the update folder, with room for the staging suffixes.
  static constexpr size_t maxBundleNameBytes = 128;

  /// Why name cannot be a pack's file name in the update folder, or empty when it can: it must be 1 to
  /// maxBundleNameBytes of letters, digits, ".", "_" and "-", not "." and no "..", none of the update's own
  /// files (this list, the version file, the signature, the swap journal, the staging folder) and not
  /// ending like the files the update keeps of a pack (".gz", ".tempgz", ".temp"), so that no pack can
  /// stand for another pack's file.
  static std::string BundleNameProblem(std::string_view name);
  static bool IsSafeBundleName(std::string_view name) { return BundleNameProblem(name).empty(); }

 private:
  bool CheckHeader();
  void Clear();
};

}  // namespace BundleHotFix
