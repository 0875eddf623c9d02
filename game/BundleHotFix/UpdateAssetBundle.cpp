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
#include "BundleHotFix/SceneLoadPrefab.h"
#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

namespace BundleHotFix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDownloadingKey = "isDownloadingFile";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ostringstream text;
  text << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
  return text.str();
}

engine::HttpOptions Capped(engine::HttpOptions options, int64_t maxBytes) {
  options.maxBodyBytes = maxBytes;
  return options;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

void Remove(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

struct Version {
  int code = 0;
  std::string name;
  int major = 0;
};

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

void CallProgress(const std::vector<UpdateAssetBundle::ProgressCallback>& subscribers, int curIndex, int totalCount,
                  std::string_view listName) {
  const auto copy = subscribers;  // a subscriber may subscribe another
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
  std::shared_ptr<TransferControl> control;
  engine::HttpOptions options;
  int64_t maxPackBytes = 0;
  std::string folder;
  std::string expectedHash;
  engine::Ref<UpdateAssetBundle> driver;
};

template <class Call>
void OnMainThread(const engine::Ref<UpdateAssetBundle>& driver, Call call) {
  Loom::QueueOnMainThread([driver, call = std::move(call)] {
    if (UpdateAssetBundle* alive = driver.Get()) call(*alive);
  });
}

void DecompressFileGZip(const WorkerContext& context, const std::string& fileName, const std::string& inFile,
                        const std::string& outFile) {
  DevLog::Log("DecompressFileGZip " + inFile);
  OnMainThread(context.driver, [](UpdateAssetBundle& driver) {
    CallProgress(driver.decompressUpdate, driver.decompressFileIndex, driver.totalFileCount, "decompressUpdate");
  });
  std::string error;
  if (PackUnpack::DecompressAndCheck(inFile, outFile, static_cast<uint64_t>(context.maxPackBytes), context.expectedHash,
                                     error)) {
    OnMainThread(context.driver, [fileName](UpdateAssetBundle& driver) { driver.FinishDecompressFile(fileName); });
  } else {
    OnMainThread(context.driver, [fileName, error](UpdateAssetBundle& driver) { driver.RejectPack(fileName, error); });
  }
}

/// Hands the next download to the main thread and unpacks this pack meanwhile.
void FinishDownload(const WorkerContext& context, const std::string& fileName) {
  OnMainThread(context.driver, [fileName](UpdateAssetBundle& driver) {
    driver.OnDownloadEnded(fileName, DownloadOutcome::Complete, {});
  });
  Loom::RunAsync([context, fileName] {
    const std::string base = context.folder + fileName;
    DecompressFileGZip(context, fileName, base + ".gz", base + ".tempgz");
  });
}

void RunDownload(const WorkerContext& context, DownloadJob job) {
  std::string error;
  const DownloadOutcome outcome =
      PackDownload::Run(job, *context.control, context.options, context.maxPackBytes, error);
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

void UpdateAssetBundle::ReleaseInstance() {
  instance.Reset();
  isFirstUpdate = true;
}

bool UpdateAssetBundle::isDownloadingFile() const { return gameObject().engine().prefs().GetInt(kDownloadingKey) == 1; }

void UpdateAssetBundle::SetDownloadingFile(bool downloading) {
  gameObject().engine().prefs().SetInt(kDownloadingKey, downloading ? 1 : 0);
}

void UpdateAssetBundle::Awake() {
  instance = this;
  AssetBundleFilePath::Init();
}

void UpdateAssetBundle::Start() {
  // The example scene's driver waits for this update; subscribing first, it hears even a report
  // made inside StartUpdate.
  for (SceneLoadPrefab* waiting : gameObject().engine().FindObjectsOfType<SceneLoadPrefab>()) {
    waiting->SubscribeUpdate(finishCallback, downloadUpdate, decompressUpdate);
  }
  if (isAutoStart) StartUpdate();
}

void UpdateAssetBundle::OnDestroy() { control_->stop = true; }

std::string UpdateAssetBundle::UpdateFolder() const { return AssetBundleFilePath::ServerExtensionDataPath(); }

std::string UpdateAssetBundle::PublicKey() const {
  const HotFixConfig* config = HotFixConfig::Instance();
  return config ? config->updatePublicKey : std::string();
}

void UpdateAssetBundle::Report(bool isOk) {
  const auto copy = finishCallback;
  for (const auto& subscriber : copy) subscriber(isOk);
}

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
  if (!isFirstUpdate) return;
  isFirstUpdate = false;
  StartRoutine("InitializeInfoFile", InitializeInfoFile());
}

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

engine::Routine UpdateAssetBundle::CopyFileFromStreamingPathToServerExtensionDataPath(std::string fileName) {
  const std::string target = UpdateFolder() + fileName;
  if (Exists(target)) co_return;  // never replaced by the packaged one, also not after an app update
  auto fetch = engine::HttpClient::GetAsync(AssetBundleFilePath::GetStreamingPath_for_www() + fileName,
                                            Capped(httpOptions, maxResourceListBytes));
  co_await engine::WaitFuture(fetch);
  const engine::HttpResponse& response = fetch.get();
  std::string error = response.error;
  if (error.empty() && engine::WriteFileAtomically(target, response.text, &error)) {
    DevLog::Log("finish copy file " + fileName);
    co_return;
  }
  engine::Log::Error("UpdateAssetBundle: the packaged " + fileName + " was not copied: " + error);
}

bool UpdateAssetBundle::ReadResVer(int& resVerCode, std::string& resVerName) const {
  const std::string path = UpdateFolder() + std::string(resVerFileName);
  if (!Exists(path)) {
    resVerCode = 1;
    resVerName = "1.0.0";
    return true;
  }
  std::string error;
  std::string text;
  std::error_code ec;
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
  const engine::HttpResponse& response = fetch.get();
  if (!response.Ok()) {
    engine::Log::Error(response.error);
    EndHotFixUpdate();
    co_return;
  }
  const std::optional<Version> server = ParseVersion(response.text, "the server's resVer.txt");
  int localCode = 0;
  std::string localName;
  const std::optional<int> localMajor =
      server && ReadResVer(localCode, localName) ? MajorOf(localName) : std::optional<int>();
  if (!localMajor) {
    if (server) engine::Log::Error("UpdateAssetBundle: the local version name \"" + localName + "\" is malformed");
    EndHotFixUpdate();
    co_return;
  }
  serverVerCode = server->code;
  serverVerName = server->name;
  serverResVerText_ = response.text;
  DevLog::Log("serVer: " + std::to_string(serverVerCode) + "    localVer " + std::to_string(localCode) +
              "    serName:" + serverVerName + "   localName:" + localName);
  if (server->major == *localMajor && serverVerCode > localCode) {
    StartRoutine("IECompareInfoFile", IECompareInfoFile());
    co_return;
  }
  DevLog::Log("allreadly update");
  EndHotFixUpdate();
}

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
    if (!ResourcesInfoData::IsSafeBundleName(name)) {
      engine::Log::Error("UpdateAssetBundle: the server's list names the pack \"" + name +
                         "\", which cannot be a file name; nothing is updated");
      return false;
    }
  }
  return true;
}

engine::Routine UpdateAssetBundle::IECompareInfoFile() {
  auto listFetch = engine::HttpClient::GetAsync(serverAddr + std::string(ResourcesInfoData::fileName),
                                                Capped(httpOptions, maxResourceListBytes));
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
    if (localVersion < 0 || localVersion < serverVersion || !Exists(folder + name)) downLoadFileList.push_back(name);
    DevLog::Log(std::to_string(id) + " bundleName:" + name + "   ser:" + std::to_string(serverVersion) +
                " local:" + std::to_string(localVersion));
  }
  if (!downLoadFileList.empty()) {
    SetDownloadingFile(true);
    decompressFileIndex = 1;
    downloadFileIndex = 1;
    totalFileCount = static_cast<int>(downLoadFileList.size());
    downloadRetryCount = 0;
    DownLoadNextFile();
    co_return;
  }
  DevLog::Log("ALL file had updated");
  if (isDownloadingFile()) {
    // An earlier run staged every pack and stopped before it recorded the release: finish it now,
    // or its staged packs would wait for ever.
    EndDownload();
    co_return;
  }
  EndHotFixUpdate();
}

void UpdateAssetBundle::DownLoadNextFile() {
  if (downLoadFileList.empty()) return;
  CallProgress(downloadUpdate, downloadFileIndex, totalFileCount, "downloadUpdate");
  DownloadJob job;
  job.fileName = downLoadFileList.front();
  const std::string folder = UpdateFolder();
  job.serverFilePath = serverAddr + job.fileName + ".gz";
  job.localFilePath = folder + job.fileName + ".gz";
  DevLog::Log("downloading" + job.serverFilePath);
  const int id = serverResourceInfoData.GetIDByBundleName(job.fileName);
  WorkerContext context{control_, httpOptions, maxPackBytes, folder, serverResourceInfoData.GetHashCode(id), this};
  downloadRunning_ = true;
  Loom::RunAsync([context = std::move(context), job = std::move(job)] { RunDownload(context, job); });
}

void UpdateAssetBundle::OnDownloadEnded(const std::string& fileName, DownloadOutcome outcome,
                                        const std::string& error) {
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
    if (downloadRetryCount >= maxRetryCount) {
      EndHotFixUpdate();  // the budget is spent; the partial file stays for the next start
      return;
    }
    ++downloadRetryCount;
  }
  if (failed_) {
    DevLog::Log(fileName + ": the transfer has stopped; the update ends");
    EndHotFixUpdate();
    return;
  }
  DownLoadNextFile();
}

void UpdateAssetBundle::RejectPack(const std::string& fileName, const std::string& reason) {
  engine::Log::Error("UpdateAssetBundle: " + reason + "; the pack is deleted and the update ends");
  const std::string base = UpdateFolder() + fileName;
  Remove(base + ".gz");
  Remove(base + ".tempgz");
  Fail();
}

void UpdateAssetBundle::Fail() {
  failed_ = true;
  control_->stop = true;  // the running transfer stops; its end then ends the update
  if (!downloadRunning_) EndHotFixUpdate();
}

bool UpdateAssetBundle::StagePack(const std::string& fileName) {
  const std::string base = UpdateFolder() + fileName;
  std::error_code ec;
  fs::remove(base + ".gz", ec);
  if (!ec) fs::remove(base + ".temp", ec);
  if (!ec) fs::rename(base + ".tempgz", base + ".temp", ec);
  if (ec) {
    engine::Log::Error("UpdateAssetBundle: " + fileName + " could not be staged: " + ec.message());
    return false;
  }
  return UpdateResoureceInfoData(fileName);
}

void UpdateAssetBundle::FinishDecompressFile(const std::string& fileName) {
  ++decompressFileIndex;
  if (!StagePack(fileName)) {
    Fail();
    return;
  }
  DevLog::Log("FinishDecompressFile " + std::to_string(decompressFileIndex) + "/" + std::to_string(totalFileCount));
  if (decompressFileIndex > totalFileCount && !failed_) EndDownload();
}

bool UpdateAssetBundle::LoadLocalList(ResourcesInfoData& list) const {
  const std::string path = UpdateFolder() + std::string(ResourcesInfoData::fileName);
  if (Exists(path)) return list.InitFromPath(path);
  engine::Log::Error("not exit ResourceInfoData.csv ");
  return list.InitFromString(std::string(ResourcesInfoData::header));
}

bool UpdateAssetBundle::WriteList(const ResourcesInfoData& list) const {
  std::string error;
  const std::string path = UpdateFolder() + std::string(ResourcesInfoData::fileName);
  if (engine::WriteFileAtomically(path, std::string(kUtf8Bom) + list.GetTotalString(), &error)) return true;
  engine::Log::Error("UpdateAssetBundle: " + error);
  return false;
}

bool UpdateAssetBundle::UpdateResoureceInfoData(const std::string& fileName) {
  ResourcesInfoData local;
  if (!LoadLocalList(local)) return false;
  const int serverId = serverResourceInfoData.GetIDByBundleName(fileName);
  const int versionCode = serverResourceInfoData.GetVersionCode(serverId);
  const std::string crc = serverResourceInfoData.GetCRC(serverId);
  const std::string hashCode = serverResourceInfoData.GetHashCode(serverId);
  const int id = local.GetIDByBundleName(fileName);
  if (id == -1) {
    local.AddRowWithoutId({fileName, std::to_string(versionCode), crc, hashCode});
  } else {
    local.SetVersionCode(id, versionCode);
    local.SetCRC(id, crc);
    local.SetHashCode(id, hashCode);
  }
  return WriteList(local);
}

void UpdateAssetBundle::EndDownload() {
  SetDownloadingFile(false);
  WriteList(serverResourceInfoData);
  WriteResVer(serverVerCode, serverVerName);
  EndHotFixUpdate();
}

bool UpdateAssetBundle::WriteResVer(int resVerCode, const std::string& resVerName) const {
  std::string error;
  const std::string path = UpdateFolder() + std::string(resVerFileName);
  if (engine::WriteFileAtomically(path, std::to_string(resVerCode) + "\n" + resVerName + "\n", &error)) return true;
  engine::Log::Error("UpdateAssetBundle: " + error);
  return false;
}

void UpdateAssetBundle::EndHotFixUpdate() {
  if (reported_) return;  // one report per update, whichever failure comes first
  reported_ = true;
  ChangeFileToUse();
  const bool ready = IsAllAssetsIsReady();
  if (!finishCallback.empty()) {
    Loom::QueueOnMainThread([subscribers = finishCallback, ready] {
      for (const auto& subscriber : subscribers) subscriber(ready);
    });
  }
  DevLog::Log("Finish HotFix Update " + NowText());
}

void UpdateAssetBundle::ChangeFileToUse() const {
  if (isDownloadingFile()) return;  // staged packs wait until an update completes
  ResourcesInfoData local;
  if (!LoadLocalList(local)) return;
  const std::string folder = UpdateFolder();
  for (int id = 1; id <= local.DataRow; ++id) {
    const std::string name = local.GetBundleName(id);
    if (!ResourcesInfoData::IsSafeBundleName(name)) {
      engine::Log::Error("UpdateAssetBundle: the local list names the pack \"" + name + "\"; it is left alone");
      continue;
    }
    const std::string pack = folder + name;
    if (!Exists(pack + ".temp")) continue;
    std::error_code ec;
    fs::remove(pack, ec);
    if (!ec) fs::rename(pack + ".temp", pack, ec);
    if (ec) engine::Log::Error("UpdateAssetBundle: " + name + " could not be swapped in: " + ec.message());
  }
}

bool UpdateAssetBundle::IsAllAssetsIsReady() const {
  const std::string folder = UpdateFolder();
  const std::string path = folder + std::string(ResourcesInfoData::fileName);
  ResourcesInfoData local;
  if (!Exists(path) || !local.InitFromPath(path)) return false;
  for (int id = 1; id <= local.DataRow; ++id) {
    const std::string name = local.GetBundleName(id);
    if (!ResourcesInfoData::IsSafeBundleName(name) || !Exists(folder + name)) return false;
  }
  return true;
}

}  // namespace BundleHotFix
