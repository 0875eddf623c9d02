/*
 * Drives the asset updater against a test server and a local folder, and checks what it asks for,
 * writes, logs and reports. A test usually sets the server side with Release or Sign, then the
 * local side with Installed, and steps the driver with Run until it ends. The outcome gathers in
 * state held by the fixture: finished takes the value of a report, downloads holds progress pairs,
 * and the server and the log keep their own records. Reports and log lines pile up over the runs
 * of one test, so some tests clear them or take a count first.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "BundleHotFix/SceneLoadPrefab.h"
#include "UpdateFixture.h"

namespace {

namespace fs = std::filesystem;
using BundleHotFix::UpdateAssetBundle;
using test::Pack;
using test::ReadRaw;

class UpdateVersionCheck : public test::UpdateFixture {};

// The server side goes to Release and the local side to Installed; updates is the outcome expected
// from comparing the two.
struct VersionCase {
  const char* label;
  int serverCode;
  const char* serverName;
  int localCode;
  const char* localName;
  bool updates;
};

class UpdateVersionDecision : public test::UpdateFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UpdateVersionDecision, TheServerMustBeNewerWithTheSameMajorNumber) {
  const VersionCase& c = GetParam();
  // The pack has version 2 on the server and 1 locally, so it is out of date in every case and
  // only the version decision can hold it back.
  const Pack pack{"resources.lua.n", 2, test::RandomBytes(300, 1)};
  Release(c.serverCode, c.serverName, {pack});
  // The pack's file is missing: without an update it still is not fetched.
  Installed(c.localCode, c.localName, {{"resources.lua.n", 1, "old"}}, false);
  ASSERT_TRUE(Run(MakeDriver()));
  EXPECT_TRUE(world.log().Contains("serVer: " + std::to_string(c.serverCode) + "    localVer " +
                                   std::to_string(c.localCode) + "    serName:" + c.serverName +
                                   "   localName:" + c.localName));
  // The list is asked for only once the version files call for an update, so its count shows where
  // the driver stopped.
  EXPECT_EQ(Gets("ResourceInfoData.csv"), c.updates ? 1 : 0);
  EXPECT_EQ(Gets("resources.lua.n.gz"), c.updates ? 1 : 0);
  EXPECT_EQ(world.log().Contains("allreadly update"), !c.updates);
  // Comparing the whole vector checks the number of reports as well as the value: one report, true
  // only after an update.
  EXPECT_EQ(finished, std::vector<bool>{c.updates});
  if (!c.updates) return;
  EXPECT_TRUE(Holds(Local("resources.lua.n"), pack.bytes));
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), std::to_string(c.serverCode) + "\n" + c.serverName + "\n");
}

// The second case has the higher code, 5 against 4, but major number 2 against 1, so the code
// alone does not bring an update.
INSTANTIATE_TEST_SUITE_P(Versions, UpdateVersionDecision,
                         ::testing::Values(VersionCase{"NewerCodeSameMajor", 5, "1.2.0", 4, "1.0.9", true},
                                           VersionCase{"NewerCodeOtherMajor", 5, "2.0.0", 4, "1.0.0", false},
                                           VersionCase{"EqualCodes", 4, "1.0.0", 4, "1.0.0", false},
                                           VersionCase{"OlderCode", 3, "1.0.0", 4, "1.0.0", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UpdateVersionCheck, AnUnlistedPackAndAListedPackWithoutItsFileAreFetched) {
  const Pack fresh{"fresh.n", 1, test::RandomBytes(200, 2)};
  const Pack kept{"kept.n", 3, test::RandomBytes(200, 3)};
  const Pack lost{"lost.n", 2, test::RandomBytes(200, 4)};
  Release(5, "1.1.0", {fresh, kept, lost});
  Installed(4, "1.0.0", {kept, lost});
  // Only the file goes; the local list still gives lost.n version 2, equal to the server's, so a
  // comparison of versions alone would skip it.
  fs::remove(Local("lost.n"));
  ASSERT_TRUE(Run(MakeDriver()));
  EXPECT_EQ(Gets("fresh.n.gz"), 1) << "the local list lacks it (version -1)";
  EXPECT_EQ(Gets("lost.n.gz"), 1) << "same version, but its file is missing";
  EXPECT_EQ(server.CountRequests("HEAD", "/kept.n.gz"), 0) << "same version and present";
  EXPECT_TRUE(world.log().Contains("1 bundleName:fresh.n   ser:1 local:-1"));
  // The total counts the packs to fetch, not the packs listed: three are listed, kept.n is
  // current, so progress runs 1 of 2, then 2 of 2.
  EXPECT_EQ(downloads, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_TRUE(Holds(Local("lost.n"), lost.bytes));
}

TEST_F(UpdateVersionCheck, TheFirstRunCopiesThePackagedFilesOnceAndNeverOverTheirChangedCopies) {
  // With the update folder gone the driver has no local version file or list, which is what makes
  // this a first run.
  fs::remove_all(updateDir());
  Release(1, "1.0.0", {});  // not newer than the shipped version
  UpdateAssetBundle& first = MakeDriver();
  ASSERT_TRUE(Run(first));
  const fs::path shipped = world.engine().paths().StreamingAssetsDir();
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), ReadRaw(shipped / "resVer.txt"));
  EXPECT_EQ(ReadRaw(Local("ResourceInfoData.csv")), ReadRaw(shipped / "ResourceInfoData.csv"));
  EXPECT_EQ(world.log().Count("finish copy file "), 2);
  EXPECT_EQ(finished, std::vector<bool>{false}) << "the shipped list names packs that are not downloaded yet";

  // The changed text exposes a second copy, which would put the shipped text back. The server's
  // code 1 is below 7, so no update rewrites the file either.
  test::WriteRaw(Local("resVer.txt"), "7\n1.0.3\n");  // as an update leaves it
  world.log().Clear();
  ASSERT_TRUE(Run(Restart(first)));
  EXPECT_EQ(ReadRaw(Local("resVer.txt")), "7\n1.0.3\n");
  EXPECT_EQ(world.log().Count("finish copy file "), 0);
}

TEST_F(UpdateVersionCheck, WithUpdatesOffTheReportIsFalseInsideStartUpdateAndNothingIsAsked) {
  UpdateAssetBundle& driver = MakeDriver();
  driver.isOpenUpdateAssets = false;
  driver.StartUpdate();
  // No frame has run since StartUpdate, so the report must have been made inside the call itself.
  EXPECT_EQ(finished, std::vector<bool>{false});
  driver.StartUpdate();
  EXPECT_EQ(finished, (std::vector<bool>{false, false})) << "every call reports while updates are off";
  // Leaves time for a request to reach the server, so that an empty request list means none was
  // sent.
  StepFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.Requests().empty());
  // The copying of the packaged files is skipped too when updates are off.
  EXPECT_FALSE(fs::exists(Local("resVer.txt")));
}

TEST_F(UpdateVersionCheck, TheExampleSceneDriverInTheSameSceneHearsTheReport) {
  world.engine().CreateObject("SceneLoadPrefab").AddComponent<BundleHotFix::SceneLoadPrefab>();
  MakeDriver().isOpenUpdateAssets = false;
  // Set before the first frame: the test makes no StartUpdate call, so the update has to begin by
  // itself during the step below.
  world.engine().FindObjectOfType<UpdateAssetBundle>()->isAutoStart = true;
  world.Step();
  // The logged text says that the resource update failed, the answer to a false report.
  EXPECT_TRUE(world.log().Contains("资源更新失败"));
  EXPECT_EQ(finished, std::vector<bool>{false});
}

TEST_F(UpdateVersionCheck, WithoutAReleaseKeyUpdatesAreOffAndTheLogSaysSo) {
  for (const char* key : {"", "not a key"}) {
    SCOPED_TRACE(key);
    // The configuration is a shared instance, so the key is put in place before the driver is made
    // and started.
    BundleHotFix::HotFixConfig::Instance()->updatePublicKey = key;
    finished.clear();
    MakeDriver().StartUpdate();
    EXPECT_EQ(finished, std::vector<bool>{false});
    EXPECT_TRUE(world.log().Contains("no release public key is configured"));
    StepFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(server.Requests().empty());
  }
}

TEST_F(UpdateVersionCheck, ASecondStartUpdateInTheSameRunAsksNothingAndReportsNothing) {
  Release(2, "1.0.0", {});
  Installed(1, "1.0.0", {});
  UpdateAssetBundle& driver = MakeDriver();
  ASSERT_TRUE(Run(driver));
  // Taken after the first run has ended, so any request caused by the second call would raise the
  // count.
  const size_t requests = server.Requests().size();
  driver.StartUpdate();
  StepFor(std::chrono::milliseconds(300));
  EXPECT_EQ(server.Requests().size(), requests);
  // Still the single report of the first run, unlike a driver with updates off, which reports on
  // every call.
  EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(UpdateVersionCheck, ASignedButMalformedListEndsTheUpdateWithAnError) {
  const Pack pack{"p.n", 1, "bytes"};
  Release(5, "1.0.0", {pack});
  // The faulty list is signed as it stands, so the refusal has to come from reading its contents
  // and not from the signature.
  Sign("5\n1.0.0\n", test::ListText({pack, pack}));  // a pack listed twice
  Installed(4, "1.0.0", {});
  ASSERT_TRUE(Run(MakeDriver()));
  EXPECT_TRUE(world.log().Contains("the pack is listed twice"));
  EXPECT_FALSE(world.log().Contains("ALL file had updated"));
  EXPECT_EQ(PackRequests(), 0);
}

TEST_F(UpdateVersionCheck, ABadLocalVersionFileEndsTheUpdateBeforeTheListIsAsked) {
  Release(5, "1.0.0", {});
  Installed(4, "1.0.0", {});
  // Has to come after Installed, which sets up the local version that this line spoils.
  test::WriteRaw(Local("resVer.txt"), "four\n1.0.0\n");
  ASSERT_TRUE(Run(MakeDriver()));
  EXPECT_TRUE(world.log().Contains("the version code is not a whole number"));
  EXPECT_EQ(Gets("ResourceInfoData.csv"), 0);
  // The report is true although the update ended in an error, so true must not be read as success.
  EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(UpdateVersionCheck, ABadVersionFileEndsTheUpdateWithAnError) {
  // Each text breaks one rule: the name line is missing, the code is not a number, or the name is
  // not made of numbers.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"one line", "5"}, {"no number", "five\n1.0.0\n"}, {"bad name", "5\nbeta\n"}};
  for (const auto& [label, text] : cases) {
    SCOPED_TRACE(label);
    Sign(text, test::ListText({}));
    Installed(4, "1.0.0", {});
    finished.clear();
    // Errors from earlier cases stay in the log, so the case must raise this count and not merely
    // find an error there.
    const int errors = world.log().CountAt(engine::LogLevel::Error);
    // A second StartUpdate in the same run does nothing, so each case needs a run of its own.
    FreshRun();
    ASSERT_TRUE(Run(MakeDriver()));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_GT(world.log().CountAt(engine::LogLevel::Error), errors);
    EXPECT_EQ(Gets("ResourceInfoData.csv"), 0);
  }
}

// Gives the local date as year-month-day, for example 2001-02-03: ten characters and the
// terminator, which fit the 16-byte buffer.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Between the StartUpdate that begins an update and its report the update runs (the boot waits for
// it); the start is logged with the local date and time.
TEST_F(UpdateVersionCheck, AnUpdateRunsFromItsStartToItsReportAndItsStartIsDated) {
  Release(2, "1.0.0", {{"p.n", 1, test::RandomBytes(300, 8)}});
  Installed(1, "1.0.0", {});
  UpdateAssetBundle& driver = MakeDriver();
  EXPECT_FALSE(driver.IsRunning());
  // The date is read on both sides of the start because midnight may pass in between; the log may
  // then carry either one.
  const std::string before = Today();
  driver.StartUpdate();
  const std::string after = Today();
  // Checked before any frame runs, so StartUpdate itself must mark the update as running.
  EXPECT_TRUE(driver.IsRunning());
  EXPECT_TRUE(world.log().Contains("Start UpdateAssetBundle " + before) ||
              world.log().Contains("Start UpdateAssetBundle " + after));
  ASSERT_TRUE(StepUntil([this] { return !finished.empty(); }));
  EXPECT_FALSE(driver.IsRunning());

  UpdateAssetBundle& off = Restart(driver);
  off.isOpenUpdateAssets = false;
  off.StartUpdate();
  EXPECT_FALSE(off.IsRunning()) << "updates off: reported at once";
}

TEST_F(UpdateVersionCheck, WithoutAVersionFileTheLocalVersionIsOneAndADamagedOneIsNone) {
  UpdateAssetBundle& driver = MakeDriver();
  int code = 0;
  std::string name;
  // A missing file is not a failure: the call succeeds and fills in code 1 and name 1.0.0.
  ASSERT_TRUE(driver.ReadResVer(code, name));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(name, "1.0.0");
  test::WriteRaw(Local("resVer.txt"), "7\n1.0.3\n");
  ASSERT_TRUE(driver.ReadResVer(code, name));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(name, "1.0.3");
  // Covers a code that is no number, a missing name and a name without numbers. Returning false
  // keeps a damaged file apart from a missing one, which reads as version 1.
  for (const char* damaged : {"seven\n1.0.3\n", "7\n", "7\nbeta\n"}) {
    test::WriteRaw(Local("resVer.txt"), damaged);
    EXPECT_FALSE(driver.ReadResVer(code, name)) << damaged;
  }
}

}  // namespace
