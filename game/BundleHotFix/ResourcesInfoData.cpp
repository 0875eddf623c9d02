/*
 * Loads a resource list, refuses a malformed one, and answers lookups by row id or pack name. Both
 * loaders let the base class fill levelArray, whose row 0 is the header, then run CheckHeader and
 * after it InitDicVerCode; a refusal by either empties the list through Clear. dicVersionCode is
 * an index built at that point: the setters change the table only, so InitDicVerCode has to run
 * again before a lookup by name sees a new version.
 */
#include "BundleHotFix/ResourcesInfoData.h"

#include <algorithm>

#include "BundleHotFix/ReleaseSignature.h"
#include "BundleHotFix/ReleaseStaging.h"
#include "BundleHotFix/SwapJournal.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "engine/log/Log.h"

namespace BundleHotFix {

bool ResourcesInfoData::InitFromString(std::string str) {
  if (!CsvDataBase::InitFromString(std::move(str), std::string(fileName))) return false;
  return CheckHeader() && InitDicVerCode();
}

bool ResourcesInfoData::InitFromPath(const std::string& path) {
  if (!InitDataFromPath(path)) return false;
  return CheckHeader() && InitDicVerCode();
}

bool ResourcesInfoData::CheckHeader() {
  const csv::Row expected = csv::SplitRows(header, csv::LineBreaks::CarriageReturn)[0];
  // The empty test must come first, since levelArray[0] is read next. The number of cells has to
  // match, but the text of the first cell is not compared.
  const bool fits = !levelArray.empty() && levelArray[0].size() == expected.size() &&
                    std::equal(expected.begin() + 1, expected.end(), levelArray[0].begin() + 1);
  if (fits) return true;
  engine::Log::Error(std::string(fileName) + ": the header is not \"" + std::string(header) + "\"");
  Clear();
  return false;
}

bool ResourcesInfoData::InitDicVerCode() {
  dicVersionCode.clear();
  for (int id = 1; id <= DataRow; ++id) {
    const std::string name = GetBundleName(id);
    const std::optional<int> code = csv::ParseInt(GetProperty("versionCode", id));
    const std::string where = std::string(fileName) + ": row " + std::to_string(id) + " (" + name + "): ";
    if (!code) {
      engine::Log::Error(where + "the versionCode is not an integer");
      Clear();
      return false;
    }
    // emplace keeps an existing entry and reports false, which is how a second row for the same
    // pack is noticed.
    if (!dicVersionCode.emplace(name, *code).second) {
      engine::Log::Error(where + "the pack is listed twice");
      Clear();
      return false;
    }
  }
  return true;
}

// Empties the rows and the index together: a bad version in row 3 is found when rows 1 and 2 are
// already in dicVersionCode, and those must not remain.
void ResourcesInfoData::Clear() {
  levelArray.clear();
  DataTable = {};
  DataRow = 0;
  dicVersionCode.clear();
}

std::string ResourcesInfoData::GetBundleName(int id) { return GetProperty("bundleName", id); }

int ResourcesInfoData::GetVersionCode(int id) { return csv::ParseInt(GetProperty("versionCode", id)).value_or(0); }

std::string ResourcesInfoData::GetCRC(int id) { return GetProperty("crc", id); }

std::string ResourcesInfoData::GetHashCode(int id) { return GetProperty("hashCode", id); }

int ResourcesInfoData::GetIDByBundleName(const std::string& bundleName) {
  // Starts at 1 to skip the header. The result is the number in the row's id cell, not its
  // position: a match in row 3 with the id "7" gives 7. An id that is no integer gives -1, like a
  // missing pack.
  for (size_t r = 1; r < levelArray.size(); ++r) {
    const csv::Row& row = levelArray[r];
    if (row.size() > 1 && row[1] == bundleName) return csv::ParseInt(csv::TrimId(row[0])).value_or(-1);
  }
  return -1;
}

bool ResourcesInfoData::IsExistBundle(const std::string& bundleName) {
  for (int id = 1; id <= DataRow; ++id) {
    if (GetBundleName(id) == bundleName) return true;
  }
  return false;
}

int ResourcesInfoData::GetVersionCodeByBundleName(const std::string& bundleName) {
  const auto found = dicVersionCode.find(bundleName);
  return found == dicVersionCode.end() ? -1 : found->second;
}

void ResourcesInfoData::SetVersionCode(int id, int code) { SetProperty(id, "versionCode", std::to_string(code)); }

void ResourcesInfoData::SetCRC(int id, const std::string& crc) { SetProperty(id, "crc", crc); }

void ResourcesInfoData::SetHashCode(int id, const std::string& hashCode) { SetProperty(id, "hashCode", hashCode); }

std::string ResourcesInfoData::BundleNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > maxBundleNameBytes) return "is longer than " + std::to_string(maxBundleNameBytes) + " bytes";
  // Slashes, backslashes, colons and spaces all fail here, so a name cannot point into another
  // folder. Explicit ranges keep the answer independent of the locale.
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
  if (!plain || name == "." || name.find("..") != std::string_view::npos) return "is no plain file name";
  for (const std::string_view reserved : {fileName, UpdateAssetBundle::resVerFileName, ReleaseSignature::fileName,
                                          SwapJournal::fileName, ReleaseStaging::folderName}) {
    if (name == reserved) return "is the name of one of the update's own files";
  }
  // ReleaseStaging clears files with these endings out of the update folder whenever it prepares a
  // release, so a pack named like this would be deleted while in use.
  for (const std::string_view suffix : {".gz", ".tempgz", ".temp"}) {
    if (name.ends_with(suffix)) return "ends in \"" + std::string(suffix) + "\", as the update's files of a pack do";
  }
  return {};
}

}  // namespace BundleHotFix
