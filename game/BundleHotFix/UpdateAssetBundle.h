#pragma once
// The hot-update driver. It compares the server's release with the one in the update folder, downloads
// the packs that changed (resuming partial files), unpacks them on workers while the next download runs,
// stages them in the release's own staging folder and swaps the whole release in once every pack is
// staged; it reports once through finishCallback. A release installs whole or not at all: the local list
// and version file change only with the swap, and an interrupted swap is finished (or undone) at the next
// start (ReleaseStaging, SwapJournal).
// Nothing from the server is trusted before it checks out: the version file and the resource list only
// with a valid release signature for the configured public key, each unpacked pack only when its SHA-256
// is the one the signed list names. Without a key the update is off.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BundleHotFix/PackDownload.h"
#include "BundleHotFix/ReleaseStaging.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "BundleHotFix/SwapJournal.h"
#include "BundleHotFix/UpdateFiles.h"
#include "engine/core/Component.h"
#include "engine/net/HttpClient.h"

namespace BundleHotFix {

class UpdateAssetBundle : public engine::Component {
 public:
  using FinishCallback = std::function<void(bool isOk)>;
  using ProgressCallback = std::function<void(int curIndex, int totalCount)>;

  static constexpr std::string_view resVerFileName = "resVer.txt";
  static constexpr int maxRetryCount = 5;
  // The small files are read up to these sizes; a larger answer fails like an unreachable server.
  static constexpr int64_t maxResVerBytes = 4 * 1024;
  static constexpr int64_t maxResourceListBytes = 1024 * 1024;
  static constexpr int64_t maxSignatureBytes = 1024;

  /// Cleared by the first StartUpdate that finds updates on; later calls in the run do nothing.
  /// Class-wide, kept per game root.
  static bool& isFirstUpdate();

  bool isAutoStart = true;
  bool isOpenUpdateAssets = true;
  /// The server's base address; file names are appended as they are, so it ends with "/".
  std::string serverAddr;
  /// The largest a pack may be, compressed or unpacked: beyond it the update ends (a gzip bomb, say).
  int64_t maxPackBytes = int64_t{512} * 1024 * 1024;
  /// Time-outs of every request, so a dead server cannot hold the boot for ever.
  engine::HttpOptions httpOptions;

  std::vector<FinishCallback> finishCallback;
  std::vector<ProgressCallback> downloadUpdate;
  std::vector<ProgressCallback> decompressUpdate;

  ResourcesInfoData serverResourceInfoData;
  std::vector<std::string> downLoadFileList;
  int downloadFileIndex = 1;
  int totalFileCount = 0;
  int decompressFileIndex = 1;
  int downloadRetryCount = 0;
  int serverVerCode = 0;
  std::string serverVerName;

  /// The driver registered last, or null once it is gone.
  static UpdateAssetBundle* Instance();

  /// The abort flag of transfers: a transfer stops before its next piece and the update reports nothing.
  bool isClose() const { return control_->isClose; }
  /// Share of the current pack's compressed file present locally, 0 to 1.
  float singleFileDownloadProgress() const { return control_->singleFileDownloadProgress; }
  /// The stored flag "isDownloadingFile": packs of an unfinished update are still missing.
  bool isDownloadingFile() const;
  void SetDownloadingFile(bool downloading);
  /// Between the StartUpdate that began an update and its report.
  bool IsRunning() const { return started_ && !reported_; }
  /// Every change the update makes to its folder goes through here; tests plant faults in it.
  UpdateFiles& files() { return *files_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void StartUpdate();
  engine::Routine InitializeInfoFile();
  engine::Routine CopyFileFromStreamingPathToServerExtensionDataPath(std::string fileName);
  /// The local version file, or code 1 "1.0.0" without one; false (one error line) when it is malformed.
  bool ReadResVer(int& resVerCode, std::string& resVerName) const;
  engine::Routine IECheckResVersionCode();
  engine::Routine IECompareInfoFile();

  void DownLoadNextFile();
  /// Main thread: an unpacked and checked pack is staged; after the last one, EndDownload.
  void FinishDecompressFile(const std::string& fileName);
  /// Every pack is staged: the swap of the release is begun (its journal written), then the end step.
  void EndDownload();
  /// The end step of every update: swap, readiness test, one report.
  void EndHotFixUpdate();
  /// Finishes a swap that was begun (in this run or an interrupted earlier one), or undoes it.
  void ChangeFileToUse();
  /// Every pack of the local list is in the update folder and no swap is half done.
  bool IsAllAssetsIsReady() const;

  /// Main thread, from a download worker's hand-back: what its attempt came to.
  void OnDownloadEnded(const std::string& fileName, DownloadOutcome outcome, const std::string& error);
  /// Main thread: a pack that failed its checks is deleted and the update ends, once no transfer runs.
  void RejectPack(const std::string& fileName, const std::string& reason);

 private:
  std::string UpdateFolder() const;
  std::string PublicKey() const;
  /// The server's version file against the local one: the list is fetched next when the server's is newer.
  void CompareResVersion(const engine::HttpResponse& response);
  void Report(bool isOk);
  bool TrustServerList(const std::string& listText, const std::string& signature);
  /// Stages the release in its own folder and starts the downloads that it still needs.
  void StageRelease(const std::string& listText);
  void Fail();
  /// The local list of the update folder; false when its file exists but cannot be read.
  bool LoadLocalList(ResourcesInfoData& list) const;

  std::shared_ptr<TransferControl> control_ = std::make_shared<TransferControl>();
  std::shared_ptr<UpdateFiles> files_ = std::make_shared<UpdateFiles>();
  std::unique_ptr<ReleaseStaging> staging_;
  std::unique_ptr<SwapJournal> journal_;
  std::string serverResVerText_;  // the version file as served: the signature must cover exactly it
  std::string releaseId_;
  std::vector<std::string> swapPacks_;  // the packs of this release that the swap puts in use
  bool started_ = false;
  bool downloadRunning_ = false;
  bool failed_ = false;  // a pack failed its checks: end once no transfer runs
  bool reported_ = false;
};

}  // namespace BundleHotFix
