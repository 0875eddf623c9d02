#pragma once
// A signed release served by the test HTTP server, an update folder to set up, and a driver whose
// callbacks are recorded. The workers need real time, so runs step frames until the report comes.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BundleHotFix/HotFixConfig.h"
#include "BundleHotFix/Loom.h"
#include "BundleHotFix/ReleaseSignature.h"
#include "BundleHotFix/ReleaseStaging.h"
#include "BundleHotFix/SwapJournal.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "common/TestFiles.h"
#include "common/TestHttpServer.h"
#include "common/TestWorld.h"
#include "engine/prefs/Prefs.h"

namespace test {

namespace fs = std::filesystem;
using BundleHotFix::UpdateAssetBundle;

inline std::string Gzip(const std::string& bytes) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline std::string Sha256Hex(const std::string& bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

/// Bytes that do not compress, so a pack's ".gz" is about as long as the pack.
inline std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

struct Pack {
  std::string name;
  int versionCode = 1;
  std::string bytes;
};

/// One release: its version file's two lines and its packs.
struct ReleaseSet {
  int code = 1;
  std::string name;
  std::vector<Pack> packs;
};

/// A resource list text as the game and the pack tool write it.
inline std::string ListText(const std::vector<Pack>& packs) {
  std::string text = "\xEF\xBB\xBFid,bundleName,versionCode,crc,hashCode";
  int id = 0;
  for (const Pack& pack : packs) {
    text += "\r" + std::to_string(++id) + "," + pack.name + "," + std::to_string(pack.versionCode) + ",0," +
            Sha256Hex(pack.bytes);
  }
  return text;
}

class UpdateFixture : public ::testing::Test {
 public:
  UpdateFixture() {
    keys = *BundleHotFix::ReleaseSignature::GenerateKeyPair();
    BundleHotFix::HotFixConfig::Instance()->updatePublicKey = keys.publicKeyBase64;
    fs::create_directories(updateDir());
  }
  ~UpdateFixture() override { WaitForWorkers(); }

  fs::path updateDir() const { return world.dataDir() / "ServerExtensionData"; }
  fs::path Local(const std::string& file) const { return updateDir() / file; }
  fs::path Served(const std::string& file) const { return releaseDir.path() / file; }

  /// Writes a signed release: each pack as "<name>.gz", the list, the version file and the signature.
  void Release(int code, const std::string& name, const std::vector<Pack>& packs) {
    for (const Pack& pack : packs) WriteRaw(Served(pack.name + ".gz"), Gzip(pack.bytes));
    Sign(std::to_string(code) + "\n" + name + "\n", ListText(packs));
  }
  void Sign(const std::string& resVer, const std::string& list) {
    WriteRaw(Served("resVer.txt"), resVer);
    WriteRaw(Served("ResourceInfoData.csv"), list);
    WriteRaw(Served("ResourceInfoData.csv.sig"),
             *BundleHotFix::ReleaseSignature::Sign(keys.privateKeyPem, resVer, list));
  }
  /// The update folder of a game at version code / name holding these packs (files and rows).
  void Installed(int code, const std::string& name, const std::vector<Pack>& packs, bool withFiles = true) {
    WriteRaw(Local("resVer.txt"), std::to_string(code) + "\n" + name + "\n");
    WriteRaw(Local("ResourceInfoData.csv"), ListText(packs));
    if (!withFiles) return;
    for (const Pack& pack : packs) WriteRaw(Local(pack.name), pack.bytes);
  }

  void Serve(const ReleaseSet& release) { Release(release.code, release.name, release.packs); }
  void Install(const ReleaseSet& release) { Installed(release.code, release.name, release.packs); }

  /// The staging folder of the release the server offers now.
  fs::path StagingOfServed() const {
    const std::string resVer = ReadRaw(Served("resVer.txt"));
    return updateDir() / "Staging" /
           BundleHotFix::ReleaseStaging::ReleaseId(std::stoi(resVer), resVer, ReadRaw(Served("ResourceInfoData.csv")));
  }
  /// A pack (or the list, or the version file) staged for the release the server offers now.
  fs::path Staged(const std::string& item) const { return StagingOfServed() / (item + ".temp"); }
  /// The releases that have a staging folder.
  std::vector<std::string> StagingFolders() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(updateDir() / "Staging", ec), end; !ec && it != end; it.increment(ec))
      names.push_back(it->path().filename().string());
    return names;
  }

  /// Whether the update folder has exactly this release in use: its version file, every row of its list and
  /// every pack's bytes, with no swap half done.
  ::testing::AssertionResult InUse(const ReleaseSet& release) const {
    if (fs::exists(Local(std::string(BundleHotFix::SwapJournal::fileName))))
      return ::testing::AssertionFailure() << "a swap is half done";
    if (ReadRaw(Local("resVer.txt")) != std::to_string(release.code) + "\n" + release.name + "\n")
      return ::testing::AssertionFailure() << "the version file is \"" << ReadRaw(Local("resVer.txt")) << "\"";
    BundleHotFix::ResourcesInfoData list;
    if (!list.InitFromPath(Local("ResourceInfoData.csv").string()) ||
        list.DataRow != static_cast<int>(release.packs.size()))
      return ::testing::AssertionFailure() << "the list has " << list.DataRow << " rows";
    for (const Pack& pack : release.packs) {
      const int id = list.GetIDByBundleName(pack.name);
      if (list.GetVersionCode(id) != pack.versionCode || list.GetHashCode(id) != Sha256Hex(pack.bytes))
        return ::testing::AssertionFailure() << "the list's row of " << pack.name << " is another release's";
      if (!Holds(Local(pack.name), pack.bytes))
        return ::testing::AssertionFailure() << pack.name << " in use is another release's";
    }
    return ::testing::AssertionSuccess();
  }

  /// A driver as the boot scene holds it, pointed at the test server, its callbacks recorded.
  UpdateAssetBundle& MakeDriver() {
    auto* driver = world.engine().CreateObject("UpdateAssetBundle").AddComponent<UpdateAssetBundle>();
    driver->isAutoStart = false;
    driver->serverAddr = server.BaseUrl();
    driver->httpOptions.connectTimeoutSeconds = 2;
    driver->httpOptions.lowSpeedSeconds = 1;
    driver->finishCallback.push_back([this](bool isOk) { finished.push_back(isOk); });
    driver->downloadUpdate.push_back([this](int i, int n) { downloads.emplace_back(i, n); });
    driver->decompressUpdate.push_back([this](int i, int n) { decompresses.emplace_back(i, n); });
    return *driver;
  }

  /// Starts an update and steps frames until it reports (bounded in wall time); false when it never does.
  bool Run(UpdateAssetBundle& driver) {
    driver.StartUpdate();
    return StepUntil([this] { return !finished.empty(); });
  }
  template <class Condition>
  bool StepUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Steps frames for a while of real time, for what must not happen.
  void StepFor(std::chrono::milliseconds wall) {
    const auto end = std::chrono::steady_clock::now() + wall;
    StepUntil([&] { return std::chrono::steady_clock::now() > end; });
  }
  /// Lets the workers of an ended update finish and hand back, a few frames more.
  void WaitForWorkers() {
    StepUntil([] { return BundleHotFix::Loom::numThreads() == 0; });
    world.Step(3);
  }
  /// The game state of a new start (the release key set again); the scene and the folders stay.
  void FreshRun() {
    world.ForgetGameState();
    BundleHotFix::HotFixConfig::Instance()->updatePublicKey = keys.publicKeyBase64;
  }
  /// A second start of the game on the same folder: the old driver gone, a fresh run.
  UpdateAssetBundle& Restart(UpdateAssetBundle& old) {
    WaitForWorkers();
    world.engine().DestroyImmediate(old.gameObject());
    FreshRun();
    finished.clear();
    downloads.clear();
    decompresses.clear();
    return MakeDriver();
  }

  int Gets(const std::string& file) const { return server.CountRequests("GET", "/" + file); }
  /// The Range headers of the GETs of file after the first `skip` requests the server saw.
  std::vector<std::string> RangesSince(size_t skip, const std::string& file) const {
    std::vector<std::string> ranges;
    const auto requests = server.Requests();
    for (size_t i = skip; i < requests.size(); ++i) {
      if (requests[i].method == "GET" && requests[i].path == "/" + file) ranges.push_back(requests[i].range);
    }
    return ranges;
  }
  /// Whether file holds exactly bytes (compared without printing kilobytes of binary on failure).
  bool Holds(const fs::path& file, const std::string& bytes) const { return ReadRaw(file) == bytes; }
  int PackRequests() const {
    int count = 0;
    for (const auto& request : server.Requests()) count += request.path.ends_with(".gz") ? 1 : 0;
    return count;
  }
  bool Downloading() { return world.engine().prefs().GetInt("isDownloadingFile") == 1; }

  TestWorld world;
  TempDir releaseDir;
  TestHttpServer server{releaseDir.path()};
  BundleHotFix::ReleaseKeyPair keys;
  std::vector<bool> finished;
  std::vector<std::pair<int, int>> downloads;
  std::vector<std::pair<int, int>> decompresses;
};

}  // namespace test
