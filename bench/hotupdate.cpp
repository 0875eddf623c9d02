// The hot update against the command-line tools: 64 MiB of packs served by the test HTTP server on
// loopback, fetched and unpacked by the update driver (HEAD, ranged GET, gunzip, SHA-256, staging and
// the swap), against curl plus gzip -d of the same files from the same server in the same run. Then
// the same update with the connection cut half-way through the transfer, counting the bytes fetched
// twice. Ends with figure lines.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BundleHotFix/DevLog.h"
#include "BundleHotFix/HotFixConfig.h"
#include "BundleHotFix/Loom.h"
#include "BundleHotFix/ReleaseSignature.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "common/TestFiles.h"
#include "common/TestHttpServer.h"
#include "common/TestWorld.h"
#include "game/BundleHotFix/UpdateFixture.h"

namespace {

namespace fs = std::filesystem;
using BundleHotFix::UpdateAssetBundle;
using Clock = std::chrono::steady_clock;

constexpr int kPacks = 8;
constexpr size_t kPackBytes = size_t{8} << 20;  // 8 packs of 8 MiB: 64 MiB unpacked
constexpr int kRounds = 3;

/// Pack-like bytes: runs of noise between runs of text, so gzip halves them as it does real packs.
std::string PackBytes(unsigned seed) {
  std::mt19937 random(seed);
  const std::string text = "{\"name\":\"MemberDinasour\",\"components\":[{\"type\":\"RigidBody\",\"mass\":1}]}\n";
  std::string bytes;
  bytes.reserve(kPackBytes);
  while (bytes.size() < kPackBytes) {
    for (int i = 0; i < 512; ++i) bytes += static_cast<char>(random() & 0xff);
    for (int i = 0; i < 8; ++i) bytes += text;
  }
  bytes.resize(kPackBytes);
  return bytes;
}

struct Release {
  test::TempDir dir;
  BundleHotFix::ReleaseKeyPair keys = *BundleHotFix::ReleaseSignature::GenerateKeyPair();
  std::vector<test::Pack> packs;
  std::vector<uint64_t> gzSizes;

  Release() {
    for (int i = 0; i < kPacks; ++i) {
      packs.push_back({"pack" + std::to_string(i) + ".n", 1, PackBytes(static_cast<unsigned>(i + 1))});
      const std::string gz = test::Gzip(packs.back().bytes);
      gzSizes.push_back(gz.size());
      test::WriteRaw(dir.path() / (packs.back().name + ".gz"), gz);
    }
    const std::string resVer = "2\n1.0.0\n";
    const std::string list = test::ListText(packs);
    test::WriteRaw(dir.path() / "resVer.txt", resVer);
    test::WriteRaw(dir.path() / "ResourceInfoData.csv", list);
    test::WriteRaw(dir.path() / "ResourceInfoData.csv.sig",
                   *BundleHotFix::ReleaseSignature::Sign(keys.privateKeyPem, resVer, list));
  }
  uint64_t TotalGz() const {
    uint64_t total = 0;
    for (uint64_t size : gzSizes) total += size;
    return total;
  }
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// curl then gzip -d for every pack, one after another, as a shell script would do it.
double RunPeer(const Release& release, const test::TestHttpServer& server) {
  test::TempDir out;
  std::string script;
  for (const test::Pack& pack : release.packs) {
    const std::string gz = (out.path() / (pack.name + ".gz")).string();
    script += "curl -sf -o '" + gz + "' '" + server.Url(pack.name + ".gz") + "' && gzip -d '" + gz + "' && ";
  }
  script += "true";
  const auto start = Clock::now();
  const int code = std::system(script.c_str());
  const double seconds = Seconds(start);
  if (code != 0) std::fprintf(stderr, "hotupdate: curl or gzip failed (%d)\n", code);
  return seconds;
}

/// One update of a fresh install from the server; seconds until the report, 0 when it failed.
double RunUpdate(const Release& release, test::TestHttpServer& server) {
  test::TestWorld world;
  BundleHotFix::HotFixConfig::Instance()->updatePublicKey = release.keys.publicKeyBase64;
  const fs::path folder = world.dataDir() / "ServerExtensionData";
  fs::create_directories(folder);
  test::WriteRaw(folder / "resVer.txt", "1\n1.0.0\n");
  test::WriteRaw(folder / "ResourceInfoData.csv", test::ListText({}));
  auto* driver = world.engine().CreateObject("UpdateAssetBundle").AddComponent<UpdateAssetBundle>();
  driver->isAutoStart = false;
  driver->serverAddr = server.BaseUrl();
  std::vector<bool> finished;
  driver->finishCallback.push_back([&](bool isOk) { finished.push_back(isOk); });
  const auto start = Clock::now();
  driver->StartUpdate();
  while (finished.empty() && Seconds(start) < 120.0) {
    world.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  const double seconds = Seconds(start);
  const bool complete = finished == std::vector<bool>{true} &&
                        test::ReadRaw(folder / release.packs.back().name) == release.packs.back().bytes;
  while (BundleHotFix::Loom::numThreads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!complete) std::fprintf(stderr, "hotupdate: the update did not complete\n");
  return complete ? seconds : 0.0;
}

/// Body bytes the server sent beyond one copy of each file, for an update cut once at byte `cutAt`
/// of pack `cutPack`.
uint64_t RefetchedAfterCut(const Release& release, test::TestHttpServer& server, size_t cutPack, uint64_t cutAt) {
  const size_t skip = server.Requests().size();
  const std::string cutPath = "/" + release.packs[cutPack].name + ".gz";
  server.SetFault(cutPath, {.cutAfterBytes = static_cast<int64_t>(cutAt), .times = 1});
  if (RunUpdate(release, server) == 0.0) return UINT64_MAX;
  const auto requests = server.Requests();
  uint64_t sent = 0;
  bool cutSeen = false;
  for (size_t i = skip; i < requests.size(); ++i) {
    const auto& request = requests[i];
    if (request.method != "GET" || !request.path.ends_with(".gz")) continue;
    const auto found = std::find_if(release.packs.begin(), release.packs.end(),
                                    [&](const test::Pack& p) { return "/" + p.name + ".gz" == request.path; });
    const uint64_t size = release.gzSizes[static_cast<size_t>(found - release.packs.begin())];
    const uint64_t from = request.range.empty() ? 0 : std::stoull(request.range.substr(6));
    uint64_t body = size - std::min(size, from);
    if (request.path == cutPath && !cutSeen) {
      body = std::min(body, cutAt);  // the server sent no more than this before it cut
      cutSeen = true;
    }
    sent += body;
  }
  return sent - release.TotalGz();
}

}  // namespace

int main() {
  engine::Log::Init(engine::LogLevel::Error);
  BundleHotFix::DevLog::isShowLog = false;
  std::printf("hotupdate: building %d packs of %zu MiB...\n", kPacks, kPackBytes >> 20);
  const Release release;
  test::TestHttpServer server(release.dir.path());
  std::printf("hotupdate: %.1f MiB compressed, %.1f MiB unpacked\n", release.TotalGz() / 1048576.0,
              kPacks * kPackBytes / 1048576.0);

  double best = 1e9;
  double bestPeer = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const double ours = RunUpdate(release, server);
    const double peer = RunPeer(release, server);
    std::printf("round %d: update %.3f s, curl + gzip -d %.3f s\n", round + 1, ours, peer);
    if (ours > 0.0) best = std::min(best, ours);
    bestPeer = std::min(bestPeer, peer);
  }

  // The half-way point of the whole transfer, as a pack and an offset in it.
  uint64_t half = release.TotalGz() / 2;
  size_t cutPack = 0;
  while (half >= release.gzSizes[cutPack]) half -= release.gzSizes[cutPack++];
  const uint64_t refetched = RefetchedAfterCut(release, server, cutPack, half);
  std::printf("cut in %s at byte %llu: %llu bytes fetched twice\n", release.packs[cutPack].name.c_str(),
              static_cast<unsigned long long>(half), static_cast<unsigned long long>(refetched));

  std::printf("figure update_seconds %.3f s\n", best);
  std::printf("figure curl_gzip_seconds %.3f s\n", bestPeer);
  std::printf("figure update_over_curl_gzip %.2f ratio\n", best / bestPeer);
  std::printf("figure refetched_after_cut %llu bytes\n", static_cast<unsigned long long>(refetched));
  return 0;
}
