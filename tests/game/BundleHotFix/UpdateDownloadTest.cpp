/*
 * Runs whole updates against a local HTTP server and checks what they leave on disk. Each update
 * test publishes a signed release with Release, sets up the game's folder, mostly with Installed,
 * and steps frames with Run until the finish callback reports. Run's result says only that a
 * report came; whether it was good or bad is in finished. The checks then compare the update
 * folder, the recorded callbacks, the log, the server's request list and the isDownloadingFile
 * preference. Release has to come before StagingOfServed or Staged, because both derive their path
 * from the version file and list being served.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpdateFixture.h"

namespace {

namespace fs = std::filesystem;
using BundleHotFix::UpdateAssetBundle;
using test::Pack;
using test::ReadRaw;
using Calls = std::vector<std::pair<int, int>>;

class UpdateDownload : public test::UpdateFixture {
 protected:
  std::vector<Pack> OldPacks() { return {{"a.n", 1, "old a"}, {"b.n", 1, "old b"}, {"c.n", 1, "old c"}}; }
  // Fixed seeds make each call return the same bytes, so a test can publish one call's packs and
  // compare the folder with another's. The names match OldPacks and the version codes are higher,
  // so all three packs are due for an update.
  std::vector<Pack> NewPacks() {
    return {{"a.n", 2, test::RandomBytes(3000, 11)},
            {"b.n", 2, test::RandomBytes(3000, 12)},
            {"c.n", 2, test::RandomBytes(3000, 13)}};
  }
  /// The lines of the log that start with prefix, in order.
  std::vector<std::string> LinesStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : world.log().Lines()) {
      if (line.text.starts_with(prefix)) found.push_back(line.text);
    }
    return found;
  }
  // The ".temp" and ".gz" names are looked for beside the packs in the update folder; the staging
  // folder is not checked here.
  void ExpectSwappedIn(const std::vector<Pack>& packs) {
    for (const Pack& pack : packs) {
      EXPECT_TRUE(Holds(Local(pack.name), pack.bytes)) << pack.name;
      EXPECT_FALSE(fs::exists(Local(pack.name + ".temp"))) << pack.name;
      EXPECT_FALSE(fs::exists(Local(pack.name + ".gz"))) << pack.name;
    }
  }
};

TEST_F(UpdateDownload, ThreePacksAreDownloadedUnpackedStagedAndSwappedInTogether) {
  Release(6, "1.3.0", NewPacks());
  Installed(5, "1.2.0", OldPacks());
  // Each download takes a while, so each pack is unpacked before the next download ends.
  for (const char* name : {"/a.n.gz", "/b.n.gz", "/c.n.gz"}) server.SetFault(name, {.stallMs = 40});
  UpdateAssetBundle& driver = MakeDriver();
  ASSERT_TRUE(Run(driver));
  EXPECT_EQ(driver.singleFileDownloadProgress(), 1.0f);
  EXPECT_EQ(downloads, (Calls{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(decompresses, (Calls{{1, 3}, {2, 3}, {3, 3}}));
  // The logged number runs one ahead of the decompress callback's: three packs log 2, 3 and 4
  // where the callback gives 1, 2 and 3.
  EXPECT_EQ(
      LinesStartingWith("FinishDecompressFile "),
      (std::vector<std::string>{"FinishDecompressFile 2/3", "FinishDecompressFile 3/3", "FinishDecompressFile 4/3"}));
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_EQ(world.log().Count("Finish HotFix Update "), 1);
  ExpectSwappedIn(NewPacks());
  EXPECT_FALSE(Downloading());
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), "6\n1.3.0\n");
  BundleHotFix::ResourcesInfoData local;
  ASSERT_TRUE(local.InitFromPath(Local("ResourceInfoData.csv").string()));
  EXPECT_EQ(local.GetVersionCodeByBundleName("b.n"), 2);
  EXPECT_EQ(local.GetHashCode(local.GetIDByBundleName("c.n")), test::Sha256Hex(NewPacks()[2].bytes));
  for (const char* name : {"a.n", "b.n", "c.n"})
    EXPECT_TRUE(world.log().Contains(std::string(name) + "Download finished!"));
}

TEST_F(UpdateDownload, APartialFileIsResumedFromWhereItEnds) {
  // A pack whose compressed file is exactly 5000 bytes long.
  Pack pack{"p.n", 2, ""};
  // The first check sees the empty pack, so the search starts at 4900 bytes and adds one byte a
  // round. Random bytes do not shrink, so the compressed length starts a little above 4900 and
  // climbs to 5000. Only an exact hit ends the loop, so recheck it when changing the seed or
  // Gzip's settings.
  for (size_t size = 4900; test::Gzip(pack.bytes).size() != 5000; ++size) pack.bytes = test::RandomBytes(size, 5);
  Release(2, "1.0.0", {pack});
  Installed(1, "1.0.0", {});
  const std::string gz = test::Gzip(pack.bytes);
  fs::create_directories(StagingOfServed());
  test::WriteRaw(StagingOfServed() / "p.n.gz", gz.substr(0, 1000));
  ASSERT_TRUE(Run(MakeDriver()));
  std::vector<std::string> ranges;
  for (const auto& request : server.Requests()) {
    if (request.method == "GET" && request.path == "/p.n.gz") ranges.push_back(request.range);
  }
  // A single entry also proves there was just one GET. Offsets count from 0, so 1000 is the first
  // byte after the 1000 already kept.
  EXPECT_EQ(ranges, std::vector<std::string>{"bytes=1000-"});
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_TRUE(Holds(Local("p.n"), pack.bytes)) << "the 1000 kept bytes and the 4000 fetched ones unpack to the pack";
}

TEST_F(UpdateDownload, ACompleteCompressedFileIsNotFetchedAgain) {
  const Pack pack{"p.n", 2, test::RandomBytes(2000, 6)};
  Release(2, "1.0.0", {pack});
  Installed(1, "1.0.0", {});
  fs::create_directories(StagingOfServed());
  test::WriteRaw(StagingOfServed() / "p.n.gz", test::Gzip(pack.bytes));
  ASSERT_TRUE(Run(MakeDriver()));
  // The driver still asks about the file once with HEAD, but no GET follows.
  EXPECT_EQ(server.CountRequests("HEAD", "/p.n.gz"), 1);
  EXPECT_EQ(Gets("p.n.gz"), 0);
  EXPECT_TRUE(Holds(Local("p.n"), pack.bytes));
}

TEST_F(UpdateDownload, SixShortTransfersEndTheUpdateWithNothingSwapped) {
  Release(6, "1.3.0", NewPacks());
  Installed(5, "1.2.0", OldPacks());
  server.SetFault("/b.n.gz", {.cutAfterBytes = 100});
  UpdateAssetBundle& driver = MakeDriver();
  ASSERT_TRUE(Run(driver));
  // The report can come while workers are still running; waiting for them makes the request counts
  // and the partial file's size final.
  WaitForWorkers();
  EXPECT_EQ(Gets("b.n.gz"), 6) << "the first attempt and five retries";
  EXPECT_EQ(driver.downloadRetryCount, 5);
  // The callback fires for each attempt, not each pack: once for a.n and six times for b.n.
  EXPECT_EQ(downloads, (Calls{{1, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}}));
  EXPECT_EQ(Gets("c.n.gz"), 0);
  EXPECT_EQ(finished, std::vector<bool>{true}) << "the older packs are all there";
  EXPECT_TRUE(Downloading());
  EXPECT_EQ(ReadRaw(Local("a.n")), "old a") << "staged, not swapped in";
  EXPECT_TRUE(Holds(Staged("a.n"), NewPacks()[0].bytes));
  // Each attempt resumes and adds 100 bytes before the cut, so six attempts leave 6 x 100 = 600.
  EXPECT_EQ(fs::file_size(StagingOfServed() / "b.n.gz"), 600u) << "the partial file stays for the next start";
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), "5\n1.2.0\n");
}

TEST_F(UpdateDownload, ARunStoppedAfterTwoOfThreeStagedPacksFinishesAtTheNextStart) {
  Release(6, "1.3.0", NewPacks());
  Installed(5, "1.2.0", OldPacks());
  // Only c.n fails, so a.n and b.n are staged before the run ends.
  server.SetFault("/c.n.gz", {.status = 500});
  UpdateAssetBundle& first = MakeDriver();
  ASSERT_TRUE(Run(first));
  ASSERT_TRUE(fs::exists(Staged("a.n")));
  ASSERT_TRUE(fs::exists(Staged("b.n")));
  EXPECT_EQ(ReadRaw(Local("a.n")), "old a");

  server.ClearFaults();
  world.log().Clear();
  // The server's request list carries over into the second run, so the count so far is kept for
  // comparison.
  const int aGets = Gets("a.n.gz");
  ASSERT_TRUE(Run(Restart(first)));
  EXPECT_EQ(Gets("a.n.gz"), aGets);
  EXPECT_EQ(server.CountRequests("HEAD", "/b.n.gz"), 1) << "only in the first run";
  // Totals cover only the packs still to fetch: c.n alone gives 1 of 1, and its log line reads
  // 2/1.
  EXPECT_EQ(downloads, (Calls{{1, 1}}));
  EXPECT_TRUE(world.log().Contains("FinishDecompressFile 2/1"));
  EXPECT_EQ(finished, std::vector<bool>{true});
  ExpectSwappedIn(NewPacks());
  EXPECT_FALSE(Downloading());
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), "6\n1.3.0\n");
}

TEST_F(UpdateDownload, EveryPackStagedByARunStoppedBeforeTheSwapIsSwappedInAtTheNextStart) {
  Release(6, "1.3.0", NewPacks());
  Installed(5, "1.2.0", OldPacks());
  fs::create_directories(StagingOfServed());
  // Staged files hold the unpacked bytes, not the compressed ones.
  for (const Pack& pack : NewPacks()) test::WriteRaw(Staged(pack.name), pack.bytes);
  // A run that ends before the swap leaves this preference at 1, so the hand-made state needs it
  // too.
  world.engine().prefs().SetInt("isDownloadingFile", 1);
  ASSERT_TRUE(Run(MakeDriver()));
  // PackRequests counts HEAD as well as GET, so the server was not even asked about a pack.
  EXPECT_EQ(PackRequests(), 0);
  ExpectSwappedIn(NewPacks());
  EXPECT_FALSE(Downloading());
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), "6\n1.3.0\n");
  EXPECT_TRUE(StagingFolders().empty());
}

TEST_F(UpdateDownload, AStagedFileThatOlderBuildsLeftBesideThePacksIsDiscarded) {
  const Pack pack{"p.n", 3, test::RandomBytes(1000, 7)};
  Release(3, "1.0.0", {pack});
  Installed(2, "1.0.0", {{"p.n", 1, "old"}});
  // These lie directly in the update folder, not in the release's staging folder where Staged
  // looks.
  test::WriteRaw(Local("p.n.temp"), "stale staged copy");
  test::WriteRaw(Local("p.n.tempgz"), "stale unpacking");
  ASSERT_TRUE(Run(MakeDriver()));
  EXPECT_TRUE(Holds(Local("p.n"), pack.bytes));
  EXPECT_FALSE(fs::exists(Local("p.n.temp")));
  EXPECT_FALSE(fs::exists(Local("p.n.tempgz")));
}

TEST_F(UpdateDownload, ALocalListThatCannotBeReadEndsTheUpdateBeforeAnyPackAndIsNotWrittenOver) {
  Release(6, "1.3.0", NewPacks());
  Installed(5, "1.2.0", OldPacks());
  // This must follow Installed, which writes a valid list to the same path.
  test::WriteRaw(Local("ResourceInfoData.csv"), "damaged");
  ASSERT_TRUE(Run(MakeDriver()));
  // Unlike running out of retries with the old packs intact, an unreadable local list is reported
  // as a failure.
  EXPECT_EQ(finished, std::vector<bool>{false});
  EXPECT_EQ(ReadRaw(Local("ResourceInfoData.csv")), "damaged");
  EXPECT_EQ(PackRequests(), 0);
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), "5\n1.2.0\n");
}

TEST_F(UpdateDownload, ReadinessNeedsTheListFileAndEveryListedPack) {
  UpdateAssetBundle& driver = MakeDriver();
  EXPECT_FALSE(driver.IsAllAssetsIsReady()) << "no list file";
  Installed(1, "1.0.0", {});
  EXPECT_TRUE(driver.IsAllAssetsIsReady()) << "an empty list";
  Installed(1, "1.0.0", {{"a.n", 1, "a"}});
  EXPECT_TRUE(driver.IsAllAssetsIsReady());
  // The list still names a.n, so the missing file alone turns the answer to false.
  fs::remove(Local("a.n"));
  EXPECT_FALSE(driver.IsAllAssetsIsReady());
}

}  // namespace
