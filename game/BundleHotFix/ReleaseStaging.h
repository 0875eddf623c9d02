#pragma once
// Where one release waits until all of it is there: a folder per release below the update folder's
// "Staging/", named after the release's signed files, so that nothing fetched for one release is ever
// taken for another's. For each item X (a pack, the resource list, the version file) it holds
//   X.temp    the release's version, checked and complete
//   X.gz      a pack's download, partial until complete; X.tempgz while it is unpacked
//   X.old     what the swap moved out of use (SwapJournal)
// Nothing here is in use: the update folder itself changes only through the swap.
#include <string>
#include <string_view>

#include "BundleHotFix/UpdateFiles.h"

namespace BundleHotFix {

class ReleaseStaging {
 public:
  static constexpr std::string_view folderName = "Staging";

  ReleaseStaging(std::string updateFolder, UpdateFiles& files);

  /// The folder name of a release: its version code and the start of the fingerprint of its signed files.
  static std::string ReleaseId(int versionCode, std::string_view resVer, std::string_view resourceList);

  /// Discards what any other release staged (and the staging files of older builds left in the update
  /// folder), then makes this release's folder holding its version file and list as X.temp; false after
  /// one error line.
  bool Prepare(const std::string& releaseId, std::string_view resVerText, std::string_view listText);
  /// Discards every release's staging; false after one error line.
  bool DiscardAll();

  /// The folder of the release last prepared, ending with "/".
  std::string Folder() const;
  std::string StagedFile(const std::string& item) const { return Folder() + item + ".temp"; }
  std::string CompressedFile(const std::string& pack) const { return Folder() + pack + ".gz"; }
  std::string UnpackingFile(const std::string& pack) const { return Folder() + pack + ".tempgz"; }
  bool IsStaged(const std::string& item) const;
  /// An unpacked and checked pack becomes staged; its download goes.
  bool Stage(const std::string& pack);

 private:
  bool DiscardOthers(const std::string& keep);
  bool DiscardOlderLayout();

  std::string updateFolder_;
  UpdateFiles& files_;
  std::string releaseId_;
};

}  // namespace BundleHotFix
