/*
 * Runs one update as a chain: StartUpdate settles an old swap, routines copy the packaged files
 * and fetch version, list and signature, and StageRelease starts the transfers. Packs download one
 * at a time, and a finished one is unpacked on a worker while the next transfers. Workers get a
 * copied WorkerContext and hand results back through OnMainThread, so they do not touch the
 * driver's counters themselves. After a failure, failed_ and downloadRunning_ put off the end
 * until a running transfer has stopped. Success and failure meet in EndHotFixUpdate, which swaps,
 * tests readiness and reports.
 */
#include "BundleHotFix/UpdateAssetBundle.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <system_error>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "BundleHotFix/DevLog.h"
#include "BundleHotFix/HotFixConfig.h"
#include "BundleHotFix/Loom.h"
#include "BundleHotFix/PackUnpack.h"
#include "BundleHotFix/ReleaseSignature.h"
#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "foundation/GameRoot.h"

namespace BundleHotFix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDownloadingKey = "isDownloadingFile";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr size_t kShownNameBytes = 160;  // a name in a log line, cut so a hostile list cannot flood the log

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ostringstream text;
  text << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
  return text.str();
}

// Takes the options by value, so the limit applies to one request and the shared httpOptions keep
// their own.
engine::HttpOptions Capped(engine::HttpOptions options, int64_t maxBytes) {
  options.maxBodyBytes = maxBytes;
  return options;
}

// Follows links, and counts a path that cannot be examined as missing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

struct Version {
  int code = 0;
  std::string name;
  int major = 0;
};

// For 2.3.1 this parses the 2; a name without a dot is parsed whole, since substr then takes
// everything.
std::optional<int> MajorOf(std::string_view name) { return csv::ParseInt(name.substr(0, name.find('.'))); }

/// A version file: the code on line 1, the name on line 2, split at line feeds only.
std::optional<Version> ParseVersion(std::string_view text, std::string_view label) {
  const size_t firstBreak = text.find('\n');
  if (firstBreak == std::string_view::npos) {
    engine::Log::Error(std::string(label) + ": fewer than two lines");
    return std::nullopt;
  }
  std::string_view name = text.substr(firstBreak + 1);
  name = name.substr(0, name.find('\n'));
  if (name.ends_with('\r')) name.remove_suffix(1);
  const std::optional<int> code = csv::ParseInt(text.substr(0, firstBreak));
  const std::optional<int> major = MajorOf(name);
  if (!code || !major) {
    engine::Log::Error(std::string(label) +
                       (code ? ": the version name \"" + std::string(name) + "\" does not start with a whole number"
                             : ": the version code is not a whole number"));
    return std::nullopt;
  }
  return Version{*code, std::string(name), *major};
}

// Exceptions are caught for each subscriber separately, so one that throws neither ends the update
// nor keeps the others from being called.
void CallProgress(const std::vector<UpdateAssetBundle::ProgressCallback>& subscribers, int curIndex, int totalCount,
                  std::string_view listName) {
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a subscriber may subscribe another
  const auto copy = subscribers;
  for (const auto& subscriber : copy) {
    try {
      subscriber(curIndex, totalCount);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(e.what()) + "\n  in a " + std::string(listName) + " subscriber");
    } catch (...) {
      engine::Log::Error("unknown error\n  in a " + std::string(listName) + " subscriber");
    }
  }
}

/// What a worker needs of the driver: all copied on the main thread when the work is handed out.
struct WorkerContext {
  // Shared with the driver, so a transfer can still read the stop flag after the driver is
  // destroyed.
  std::shared_ptr<TransferControl> control;
  std::shared_ptr<UpdateFiles> files;
  engine::HttpOptions options;
  int64_t maxPackBytes = 0;
  std::string expectedHash;
  std::string compressedFile;
  std::string unpackingFile;
  engine::Ref<UpdateAssetBundle> driver;
};

// Runs call on the main thread if the driver still exists by then; otherwise the hand-back is
// dropped. Workers must reach the driver this way and keep no raw pointer to it.
template <class Call>
void OnMainThread(const engine::Ref<UpdateAssetBundle>& driver, Call call) {
  Loom::QueueOnMainThread([driver, call = std::move(call)] {
    if (UpdateAssetBundle* alive = driver.Get()) call(*alive);
  });
}

// Needs a non-null exception, because it is rethrown to get at its text; callers pass
// current_exception from inside a catch.
std::string Reason(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Runs on a worker and ends in one hand-back, FinishDecompressFile or RejectPack, except when
// files reports Killed: then it returns silently. A throw leaves unpacked false and so becomes a
// rejection.
void DecompressFileGZip(const WorkerContext& context, const std::string& fileName) {
  std::string error;
  bool unpacked = false;
  try {
    DevLog::Log("DecompressFileGZip " + context.compressedFile);
    // The indices are read when the queued call runs, not on this worker.
    OnMainThread(context.driver, [](UpdateAssetBundle& driver) {
      CallProgress(driver.decompressUpdate, driver.decompressFileIndex, driver.totalFileCount, "decompressUpdate");
    });
    if (!context.files->Begin("unpack", context.compressedFile)) {
      if (context.files->Killed()) return;
      error = context.compressedFile + ": not unpacked";
    } else {
      unpacked =
          PackUnpack::DecompressAndCheck(context.compressedFile, context.unpackingFile,
                                         static_cast<uint64_t>(context.maxPackBytes), context.expectedHash, error);
    }
  } catch (...) {
    error = context.compressedFile + ": unpacking failed: " + Reason(std::current_exception());
  }
  if (unpacked) {
    OnMainThread(context.driver, [fileName](UpdateAssetBundle& driver) { driver.FinishDecompressFile(fileName); });
  } else {
    OnMainThread(context.driver, [fileName, error](UpdateAssetBundle& driver) { driver.RejectPack(fileName, error); });
  }
}

/// Hands the next download to the main thread and unpacks this pack meanwhile.
void FinishDownload(const WorkerContext& context, const std::string& fileName) {
  // Queued before the unpacking is started, so the download is handed back ahead of the unpacking
  // result.
  OnMainThread(context.driver, [fileName](UpdateAssetBundle& driver) {
    driver.OnDownloadEnded(fileName, DownloadOutcome::Complete, {});
  });
  try {
    Loom::RunAsync([context, fileName] { DecompressFileGZip(context, fileName); });
  } catch (...) {
    // The download has already been handed back as complete, so this failure must come back as a
    // rejected pack; otherwise the update would wait for an unpacking that never runs.
    const std::string error = fileName + ": the unpacking was not started: " + Reason(std::current_exception());
    OnMainThread(context.driver, [fileName, error](UpdateAssetBundle& driver) { driver.RejectPack(fileName, error); });
  }
}

// Whatever a transfer throws (a file the system refuses, memory) counts as an incomplete transfer.
void RunDownload(const WorkerContext& context, DownloadJob job) {
  // Incomplete is the starting value so that a refused Begin also lands in the retry path of
  // OnDownloadEnded.
  std::string error;
  DownloadOutcome outcome = DownloadOutcome::Incomplete;
  try {
    if (!context.files->Begin("download", job.localFilePath)) {
      if (context.files->Killed()) return;
      error = job.localFilePath + ": not downloaded";
    } else {
      outcome = PackDownload::Run(job, *context.control, context.options, context.maxPackBytes, error);
    }
  } catch (...) {
    outcome = DownloadOutcome::Incomplete;
    error = job.serverFilePath + ": the transfer failed: " + Reason(std::current_exception());
  }
  if (outcome == DownloadOutcome::Closed) return;  // aborted: nothing more happens
  if (outcome == DownloadOutcome::Complete) {
    DevLog::Log(job.fileName + "Download finished!");
    FinishDownload(context, job.fileName);
    return;
  }
  OnMainThread(context.driver, [name = job.fileName, outcome, error](UpdateAssetBundle& driver) {
    driver.OnDownloadEnded(name, outcome, error);
  });
}

}  // namespace

namespace {
// Lives in the game root instead of in statics, so a new root starts with the update not yet run
// and no driver registered.
struct UpdateRun {
  bool isFirstUpdate = true;
  engine::Ref<UpdateAssetBundle> instance;
};

UpdateRun& ThisRun() { return GameRoot::Current().Get<UpdateRun>(); }
}  // namespace

bool& UpdateAssetBundle::isFirstUpdate() { return ThisRun().isFirstUpdate; }

UpdateAssetBundle* UpdateAssetBundle::Instance() { return ThisRun().instance.Get(); }

bool UpdateAssetBundle::isDownloadingFile() const { return gameObject().engine().prefs().GetInt(kDownloadingKey) == 1; }

void UpdateAssetBundle::SetDownloadingFile(bool downloading) {
  gameObject().engine().prefs().SetInt(kDownloadingKey, downloading ? 1 : 0);
}

void UpdateAssetBundle::Awake() {
  ThisRun().instance = this;
  AssetBundleFilePath::Init();
}

void UpdateAssetBundle::Start() {
  if (isAutoStart) StartUpdate();
}

// Workers can outlive this object: the flag asks a running transfer to stop, and later hand-backs
// find no driver.
void UpdateAssetBundle::OnDestroy() { control_->stop = true; }

std::string UpdateAssetBundle::UpdateFolder() const { return AssetBundleFilePath::ServerExtensionDataPath(); }

std::string UpdateAssetBundle::PublicKey() const {
  const HotFixConfig* config = HotFixConfig::Instance();
  return config ? config->updatePublicKey : std::string();
}

// Serves the refusals before an update begins: it calls the subscribers at once and leaves
// reported_ alone. It walks a copy, since a subscriber may change the list.
void UpdateAssetBundle::Report(bool isOk) {
  const auto copy = finishCallback;
  for (const auto& subscriber : copy) subscriber(isOk);
}

// Both refusals come before the first-run flag is spent, so a later call can still start the
// update once updates are opened and a key is configured.
void UpdateAssetBundle::StartUpdate() {
  DevLog::Log("Start UpdateAssetBundle " + NowText());
  if (!isOpenUpdateAssets) {
    Report(false);
    return;
  }
  if (!ReleaseSignature::IsPublicKey(PublicKey())) {
    // Packs carry scripts that run at start: without a key nothing downloaded could be checked.
    engine::Log::Error(
        "UpdateAssetBundle: no release public key is configured (HotFixConfig updatePublicKey, "
        "--update-key), so updates are off");
    Report(false);
    return;
  }
  if (!isFirstUpdate()) return;
  isFirstUpdate() = false;
  started_ = true;
  const std::string folder = UpdateFolder();
  files_->SetFolder(folder);
  staging_ = std::make_unique<ReleaseStaging>(folder, *files_);
  // The journal keeps a reference to *files_, which must therefore outlive it.
  journal_ = std::make_unique<SwapJournal>(folder, *files_);
  // Before anything reads the local version or list: a swap an earlier run left half done is finished.
  ChangeFileToUse();
  StartRoutine("InitializeInfoFile", InitializeInfoFile());
}

// Both copies are waited for before the version check, which goes on to read the local files. A
// failed copy is logged and does not stop the chain: ReadResVer falls back to its default version
// and LoadLocalList to a list without packs.
engine::Routine UpdateAssetBundle::InitializeInfoFile() {
  co_await engine::WaitRoutine(
      StartRoutine("CopyFileFromStreamingPathToServerExtensionDataPath",
                   CopyFileFromStreamingPathToServerExtensionDataPath(std::string(resVerFileName))));
  co_await engine::WaitRoutine(
      StartRoutine("CopyFileFromStreamingPathToServerExtensionDataPath",
                   CopyFileFromStreamingPathToServerExtensionDataPath(std::string(ResourcesInfoData::fileName))));
  DevLog::Log("InitializeInfoFile Finish");
  StartRoutine("IECheckResVersionCode", IECheckResVersionCode());
}

// fileName is taken by value because the coroutine suspends, and a reference could dangle by the
// time it resumes.
engine::Routine UpdateAssetBundle::CopyFileFromStreamingPathToServerExtensionDataPath(std::string fileName) {
  const std::string target = UpdateFolder() + fileName;
  if (Exists(target)) co_return;  // never replaced by the packaged one, also not after an app update
  auto fetch = engine::HttpClient::GetAsync(AssetBundleFilePath::GetStreamingPath_for_www() + fileName,
                                            Capped(httpOptions, maxResourceListBytes));
  co_await engine::WaitFuture(fetch);
  const engine::HttpResponse& response = fetch.get();
  std::string error = response.error;
  // A failed fetch skips the write; a bad file left here would be kept by later starts, because an
  // existing target is not replaced.
  if (error.empty() && engine::WriteFileAtomically(target, response.text, &error)) {
    DevLog::Log("finish copy file " + fileName);
    co_return;
  }
  engine::Log::Error("UpdateAssetBundle: the packaged " + fileName + " was not copied: " + error);
}

bool UpdateAssetBundle::ReadResVer(int& resVerCode, std::string& resVerName) const {
  const std::string path = UpdateFolder() + std::string(resVerFileName);
  if (!Exists(path)) {
    // With these defaults a server release 1.2.0 with code 5 counts as newer, while 2.0.0 is
    // passed over for its different major number.
    resVerCode = 1;
    resVerName = "1.0.0";
    return true;
  }
  std::string error;
  std::string text;
  std::error_code ec;
  // A size that cannot be read comes back as the largest uintmax_t, so it is refused here too.
  if (fs::file_size(path, ec) > static_cast<uintmax_t>(maxResVerBytes) || ec) {
    error = path + ": not a version file";
  } else {
    engine::ReadWholeFile(path, text, &error);
  }
  if (!error.empty()) {
    engine::Log::Error("UpdateAssetBundle: " + error);
    return false;
  }
  const std::optional<Version> version = ParseVersion(csv::DropUtf8Bom(text), path);
  if (!version) return false;
  resVerCode = version->code;
  resVerName = version->name;
  return true;
}

engine::Routine UpdateAssetBundle::IECheckResVersionCode() {
  DevLog::Log("IECheckResVersionCode");
  auto fetch =
      engine::HttpClient::GetAsync(serverAddr + std::string(resVerFileName), Capped(httpOptions, maxResVerBytes));
  co_await engine::WaitFuture(fetch);
  CompareResVersion(fetch.get());
}

void UpdateAssetBundle::CompareResVersion(const engine::HttpResponse& response) {
  if (!response.Ok()) {
    engine::Log::Error(response.error);
    EndHotFixUpdate();
    return;
  }
  const std::optional<Version> server = ParseVersion(response.text, "the server's resVer.txt");
  int localCode = 0;
  std::string localName;
  const std::optional<int> localMajor =
      server && ReadResVer(localCode, localName) ? MajorOf(localName) : std::optional<int>();
  if (!localMajor) {
    if (server) engine::Log::Error("UpdateAssetBundle: the local version name \"" + localName + "\" is malformed");
    EndHotFixUpdate();
    return;
  }
  // Not verified yet: these values only decide whether the list is fetched, and TrustServerList
  // checks the same text before a release is staged.
  serverVerCode = server->code;
  serverVerName = server->name;
  serverResVerText_ = response.text;
  DevLog::Log("serVer: " + std::to_string(serverVerCode) + "    localVer " + std::to_string(localCode) +
              "    serName:" + serverVerName + "   localName:" + localName);
  // With local code 12 and name 1.4.0, a server code 13 named 1.5.0 goes on to the list; 13 named
  // 2.0.0 does not, as its major differs, and neither does code 12 or lower.
  if (server->major == *localMajor && serverVerCode > localCode) {
    StartRoutine("IECompareInfoFile", IECompareInfoFile());
    return;
  }
  DevLog::Log("allreadly update");
  EndHotFixUpdate();
}

// Checks the signature over the version text and the list text before parsing the list, and then
// each pack name, since names become local paths and download addresses. One bad name rejects the
// whole list.
bool UpdateAssetBundle::TrustServerList(const std::string& listText, const std::string& signature) {
  if (!ReleaseSignature::Verify(PublicKey(), serverResVerText_, listText, signature)) {
    engine::Log::Error(
        "UpdateAssetBundle: the server's resVer.txt and ResourceInfoData.csv are not signed by the "
        "release key; nothing is updated");
    return false;
  }
  serverResourceInfoData = ResourcesInfoData();
  if (!serverResourceInfoData.InitFromString(std::string(csv::DropUtf8Bom(listText)))) return false;
  for (int id = 1; id <= serverResourceInfoData.DataRow; ++id) {
    const std::string name = serverResourceInfoData.GetBundleName(id);
    if (const std::string problem = ResourcesInfoData::BundleNameProblem(name); !problem.empty()) {
      const std::string shown = name.size() > kShownNameBytes ? name.substr(0, kShownNameBytes) + "..." : name;
      engine::Log::Error("UpdateAssetBundle: the server's list names the pack \"" + shown + "\", which " + problem +
                         "; nothing is updated");
      return false;
    }
  }
  return true;
}

engine::Routine UpdateAssetBundle::IECompareInfoFile() {
  auto listFetch = engine::HttpClient::GetAsync(serverAddr + std::string(ResourcesInfoData::fileName),
                                                Capped(httpOptions, maxResourceListBytes));
  // Started before the first wait, so both requests are under way together.
  auto signatureFetch = engine::HttpClient::GetAsync(serverAddr + std::string(ReleaseSignature::fileName),
                                                     Capped(httpOptions, maxSignatureBytes));
  co_await engine::WaitFuture(listFetch);
  co_await engine::WaitFuture(signatureFetch);
  const engine::HttpResponse& list = listFetch.get();
  const engine::HttpResponse& signature = signatureFetch.get();
  if (!list.Ok()) {
    engine::Log::Error("can not connect to server");
    EndHotFixUpdate();
    co_return;
  }
  if (!signature.Ok())
    engine::Log::Error("UpdateAssetBundle: the release signature was not fetched: " + signature.error);
  ResourcesInfoData local;
  // The order matters: the server's list is parsed only after its signature was fetched and
  // checked, and the local list is read only once the server's is accepted.
  if (!signature.Ok() || !TrustServerList(list.text, signature.text) || !LoadLocalList(local)) {
    EndHotFixUpdate();
    co_return;
  }
  const std::string folder = UpdateFolder();
  downLoadFileList.clear();
  for (int id = 1; id <= serverResourceInfoData.DataRow; ++id) {
    const std::string name = serverResourceInfoData.GetBundleName(id);
    const int serverVersion = serverResourceInfoData.GetVersionCode(id);
    const int localVersion = local.GetVersionCodeByBundleName(name);
    // With server version 4, a local 3 is fetched, a local 5 is kept if its file exists, and a
    // pack whose file is missing is fetched whatever its version.
    if (localVersion < 0 || localVersion < serverVersion || !Exists(folder + name)) downLoadFileList.push_back(name);
    DevLog::Log(std::to_string(id) + " bundleName:" + name + "   ser:" + std::to_string(serverVersion) +
                " local:" + std::to_string(localVersion));
  }
  if (!downLoadFileList.empty()) {
    StageRelease(list.text);
    co_return;
  }
  DevLog::Log("ALL file had updated");
  // What any release staged is of no use now that the one in use is the server's.
  staging_->DiscardAll();
  SetDownloadingFile(false);
  EndHotFixUpdate();
}

void UpdateAssetBundle::StageRelease(const std::string& listText) {
  // Made from the code and both served texts, so a later start that is offered the same release
  // finds its earlier staging again.
  releaseId_ = ReleaseStaging::ReleaseId(serverVerCode, serverResVerText_, listText);
  const std::string resVerText = std::to_string(serverVerCode) + "\n" + serverVerName + "\n";
  const std::string localListText = std::string(kUtf8Bom) + serverResourceInfoData.GetTotalString();
  // Set before anything is staged, so an interruption from here on leaves it set. A completed swap
  // clears it, as does a comparison that finds nothing to fetch.
  SetDownloadingFile(true);
  if (!staging_->Prepare(releaseId_, resVerText, localListText)) {
    EndHotFixUpdate();
    return;
  }
  // Copied before the erase below, because packs already staged need no download but must still be
  // swapped in. With five changed packs and two of them staged, swapPacks_ holds five and
  // totalFileCount is 3.
  swapPacks_ = downLoadFileList;
  // Packs an earlier run staged for this same release are not fetched again.
  std::erase_if(downLoadFileList, [this](const std::string& name) { return staging_->IsStaged(name); });
  decompressFileIndex = 1;
  downloadFileIndex = 1;
  totalFileCount = static_cast<int>(downLoadFileList.size());
  downloadRetryCount = 0;
  // No unpacking will run to trigger the end step, so it is called directly.
  if (downLoadFileList.empty()) {
    EndDownload();
    return;
  }
  DownLoadNextFile();
}

// The front entry stays in the list until its download completes, so calling this again after an
// incomplete transfer retries the same pack.
void UpdateAssetBundle::DownLoadNextFile() {
  if (downLoadFileList.empty()) return;
  CallProgress(downloadUpdate, downloadFileIndex, totalFileCount, "downloadUpdate");
  DownloadJob job;
  job.fileName = downLoadFileList.front();
  job.serverFilePath = serverAddr + job.fileName + ".gz";
  job.localFilePath = staging_->CompressedFile(job.fileName);
  DevLog::Log("downloading" + job.serverFilePath);
  const int id = serverResourceInfoData.GetIDByBundleName(job.fileName);
  WorkerContext context{control_,
                        files_,
                        httpOptions,
                        maxPackBytes,
                        serverResourceInfoData.GetHashCode(id),
                        job.localFilePath,
                        staging_->UnpackingFile(job.fileName),
                        this};
  // Fail reads this to choose between ending at once and waiting for the transfer's hand-back.
  downloadRunning_ = true;
  Loom::RunAsync([context = std::move(context), job = std::move(job)] { RunDownload(context, job); });
}

void UpdateAssetBundle::OnDownloadEnded(const std::string& fileName, DownloadOutcome outcome,
                                        const std::string& error) {
  // Cleared first, because a pack that is too large goes through RejectPack to Fail, which ends
  // the update at once only when no transfer is marked as running.
  downloadRunning_ = false;
  if (outcome == DownloadOutcome::Complete) {
    if (auto found = std::find(downLoadFileList.begin(), downLoadFileList.end(), fileName);
        found != downLoadFileList.end()) {
      downLoadFileList.erase(found);
    }
    ++downloadFileIndex;
  } else if (outcome == DownloadOutcome::TooLarge) {
    RejectPack(fileName, error);
    return;
  } else if (!failed_) {
    engine::Log::Warning("UpdateAssetBundle: " + error);
    // The budget is shared by the packs of the update and is not refilled between them: with 5
    // retries, the sixth incomplete transfer ends it.
    if (downloadRetryCount >= maxRetryCount) {
      EndHotFixUpdate();  // the budget is spent; the partial file stays for the next start
      return;
    }
    ++downloadRetryCount;
  }
  // Set when an unpacking or staging failed while this transfer ran; the end was put off until
  // now.
  if (failed_) {
    DevLog::Log(fileName + ": the transfer has stopped; the update ends");
    EndHotFixUpdate();
    return;
  }
  DownLoadNextFile();
}

void UpdateAssetBundle::RejectPack(const std::string& fileName, const std::string& reason) {
  engine::Log::Error("UpdateAssetBundle: " + reason + "; the pack is deleted and the update ends");
  // Both files go, so a later start does not resume from or reuse the rejected data. Other packs
  // already staged are left alone.
  files_->Remove(staging_->CompressedFile(fileName));
  files_->Remove(staging_->UnpackingFile(fileName));
  Fail();
}

// With a transfer running, the end is left to OnDownloadEnded, which sees failed_. A second
// failure after the report changes nothing more, as EndHotFixUpdate then returns at once.
void UpdateAssetBundle::Fail() {
  failed_ = true;
  control_->stop = true;  // the running transfer stops; its end then ends the update
  if (!downloadRunning_) EndHotFixUpdate();
}

// Counts packs in whatever order their unpacking finishes. From 1 and with three packs, the third
// raises the index to 4, above the total, and the swap begins. A pack that cannot be staged ends
// the update through Fail.
void UpdateAssetBundle::FinishDecompressFile(const std::string& fileName) {
  ++decompressFileIndex;
  if (!staging_->Stage(fileName)) {
    Fail();
    return;
  }
  DevLog::Log("FinishDecompressFile " + std::to_string(decompressFileIndex) + "/" + std::to_string(totalFileCount));
  if (decompressFileIndex > totalFileCount && !failed_) EndDownload();
}

// A missing file gives a list with only its header, so the server's packs count as not present
// locally and are fetched. An existing file that fails to load returns false, which ends the
// update.
bool UpdateAssetBundle::LoadLocalList(ResourcesInfoData& list) const {
  const std::string path = UpdateFolder() + std::string(ResourcesInfoData::fileName);
  if (Exists(path)) return list.InitFromPath(path);
  engine::Log::Error("not exit ResourceInfoData.csv ");
  return list.InitFromString(std::string(ResourcesInfoData::header));
}

void UpdateAssetBundle::EndDownload() {
  // This order is the order of the swap. With the version file last, the folder keeps the old
  // version file until the packs and the list have moved.
  std::vector<std::string> items = swapPacks_;
  items.emplace_back(ResourcesInfoData::fileName);
  items.emplace_back(resVerFileName);
  journal_->Begin(releaseId_, items);  // when it cannot be written nothing is swapped, and the staging stays
  EndHotFixUpdate();
}

// The value reported tells whether the files in use are complete, not whether this update
// succeeded: after a failed download the older release can still give true. The swap comes before
// the readiness test, which judges its result.
void UpdateAssetBundle::EndHotFixUpdate() {
  if (reported_) return;  // one report per update, whichever failure comes first
  reported_ = true;
  ChangeFileToUse();
  const bool ready = IsAllAssetsIsReady();
  if (!finishCallback.empty()) {
    // The subscribers are copied into the queued call, so the report does not depend on the driver
    // still being alive.
    Loom::QueueOnMainThread([subscribers = finishCallback, ready] {
      for (const auto& subscriber : subscribers) subscriber(ready);
    });
  }
  DevLog::Log("Finish HotFix Update " + NowText());
}

// Runs at both ends of an update: first for a swap left by an earlier run, then for the one
// EndDownload began. Only Swapped clears the flag; after Undone or Forgotten the release is not in
// use.
void UpdateAssetBundle::ChangeFileToUse() {
  // Null until StartUpdate has passed its checks.
  if (!journal_) return;
  const SwapJournal::Outcome outcome = journal_->Finish();
  if (outcome == SwapJournal::Outcome::Swapped) SetDownloadingFile(false);
}

bool UpdateAssetBundle::IsAllAssetsIsReady() const {
  // While a journal waits, the folder may mix files of two releases, which the existence tests
  // below could not notice.
  if (journal_ && journal_->Pending()) return false;
  const std::string folder = UpdateFolder();
  const std::string path = folder + std::string(ResourcesInfoData::fileName);
  ResourcesInfoData local;
  if (!Exists(path) || !local.InitFromPath(path)) return false;
  for (int id = 1; id <= local.DataRow; ++id) {
    const std::string name = local.GetBundleName(id);
    // Tests presence, not content: the hash is checked when a pack is unpacked. A list without
    // rows passes the loop and gives true.
    if (!ResourcesInfoData::IsSafeBundleName(name) || !Exists(folder + name)) return false;
  }
  return true;
}

}  // namespace BundleHotFix
