#include "BundleHotFix/ReleaseStaging.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "BundleHotFix/ReleaseSignature.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "BundleHotFix/UpdateAssetBundle.h"

namespace BundleHotFix {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFingerprintDigits = 16;

/// The names of the entries of folder that wanted accepts.
template <class Test>
std::vector<std::string> NamesIn(const std::string& folder, Test wanted) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (wanted(*it, name)) names.push_back(name);
  }
  return names;
}

}  // namespace

ReleaseStaging::ReleaseStaging(std::string updateFolder, UpdateFiles& files)
    : updateFolder_(std::move(updateFolder)), files_(files) {}

std::string ReleaseStaging::ReleaseId(int versionCode, std::string_view resVer, std::string_view resourceList) {
  return std::to_string(versionCode) + "-" +
         ReleaseSignature::Fingerprint(resVer, resourceList).substr(0, kFingerprintDigits);
}

std::string ReleaseStaging::Folder() const { return updateFolder_ + std::string(folderName) + "/" + releaseId_ + "/"; }

bool ReleaseStaging::Prepare(const std::string& releaseId, std::string_view resVerText, std::string_view listText) {
  releaseId_ = releaseId;
  if (!DiscardOthers(releaseId) || !DiscardOlderLayout() || !files_.CreateFolder(Folder())) return false;
  // Rewritten at every start: a damaged copy never outlives the run that finds the release again.
  return files_.Write(StagedFile(std::string(UpdateAssetBundle::resVerFileName)), resVerText) &&
         files_.Write(StagedFile(std::string(ResourcesInfoData::fileName)), listText);
}

bool ReleaseStaging::DiscardAll() {
  return files_.RemoveAll(updateFolder_ + std::string(folderName)) && DiscardOlderLayout();
}

bool ReleaseStaging::DiscardOthers(const std::string& keep) {
  const std::string root = updateFolder_ + std::string(folderName) + "/";
  bool ok = true;
  for (const std::string& name :
       NamesIn(root, [&](const fs::directory_entry&, const std::string& n) { return n != keep; }))
    ok = files_.RemoveAll(root + name) && ok;
  return ok;
}

// Builds before this one staged beside the packs in use; those files belong to no known release.
bool ReleaseStaging::DiscardOlderLayout() {
  const auto staging = [](const fs::directory_entry& entry, const std::string& name) {
    std::error_code ec;
    return entry.is_regular_file(ec) && (name.ends_with(".temp") || name.ends_with(".tempgz") || name.ends_with(".gz"));
  };
  bool ok = true;
  for (const std::string& name : NamesIn(updateFolder_, staging)) ok = files_.Remove(updateFolder_ + name) && ok;
  return ok;
}

bool ReleaseStaging::IsStaged(const std::string& item) const {
  std::error_code ec;
  return fs::is_regular_file(StagedFile(item), ec);
}

bool ReleaseStaging::Stage(const std::string& pack) {
  // Renamed first: a kill between the two steps leaves a staged pack and a stray download, never neither.
  return files_.Rename(UnpackingFile(pack), StagedFile(pack)) && files_.Remove(CompressedFile(pack));
}

}  // namespace BundleHotFix
