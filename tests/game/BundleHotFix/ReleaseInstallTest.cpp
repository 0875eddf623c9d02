#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "UpdateFixture.h"

namespace {

namespace fs = std::filesystem;
using BundleHotFix::UpdateAssetBundle;
using BundleHotFix::UpdateFiles;
using test::Pack;
using test::ReadRaw;
using test::ReleaseSet;
using test::WriteRaw;

// A release installs whole or not at all: r1 is in use, r2 changes a, keeps b and adds c.
class ReleaseInstall : public test::UpdateFixture {
 public:
  const ReleaseSet r0{1, "1.0.0", {{"a.n", 1, test::RandomBytes(1500, 40)}}};
  const ReleaseSet r1{2, "1.1.0", {{"a.n", 1, test::RandomBytes(1500, 41)}, {"b.n", 1, test::RandomBytes(1500, 42)}}};
  const ReleaseSet r2{3,
                      "1.2.0",
                      {{"a.n", 2, test::RandomBytes(1500, 43)},
                       {"b.n", 1, test::RandomBytes(1500, 42)},
                       {"c.n", 1, test::RandomBytes(1500, 44)}}};
  const ReleaseSet r3{4,
                      "1.3.0",
                      {{"a.n", 3, test::RandomBytes(1500, 45)},
                       {"b.n", 2, test::RandomBytes(1500, 46)},
                       {"c.n", 1, test::RandomBytes(1500, 44)}}};
  const ReleaseSet r4{5,
                      "1.4.0",
                      {{"a.n", 4, test::RandomBytes(1500, 47)},
                       {"b.n", 3, test::RandomBytes(1500, 48)},
                       {"c.n", 1, test::RandomBytes(1500, 44)}}};

  UpdateAssetBundle* driver = nullptr;

  /// A first start on an update folder holding r1, the server offering r2.
  UpdateAssetBundle& Fresh() {
    if (driver) {
      WaitForWorkers();
      world.engine().DestroyImmediate(driver->gameObject());
      FreshRun();
    }
    server.ClearFaults();
    fs::remove_all(updateDir());
    fs::create_directories(updateDir());
    Install(r1);
    Serve(r2);
    finished.clear();
    driver = &MakeDriver();
    return *driver;
  }
  UpdateAssetBundle& Next() {
    driver = &Restart(*driver);
    return *driver;
  }
  /// Runs an update whose process may die on the way: until it reports, or until a planted kill has
  /// stopped everything and the workers are done.
  void RunToTheEnd(UpdateAssetBundle& d) {
    d.StartUpdate();
    EXPECT_TRUE(
        StepUntil([&] { return !finished.empty() || (d.files().Killed() && BundleHotFix::Loom::numThreads() == 0); }));
    world.Step(3);
  }
  /// The update is served r4 with its pack a damaged: it fails, whatever is in use.
  void ServeBroken() {
    Serve(r4);
    std::string gz = ReadRaw(Served("a.n.gz"));
    gz[gz.size() / 2] = static_cast<char>(gz[gz.size() / 2] ^ 0x55);
    WriteRaw(Served("a.n.gz"), gz);
  }
  void ExpectNoStrayFiles() {
    for (const auto& entry : fs::directory_iterator(updateDir())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.ends_with(".temp") || name.ends_with(".gz") || name.ends_with(".tempgz")) << name;
    }
    EXPECT_LE(StagingFolders().size(), 1u);
  }

  /// Every change a clean update of r2 over r1 makes to the update folder, in the order first made.
  std::vector<std::string> StepsOfACleanUpdate() {
    auto steps = std::make_shared<std::vector<std::string>>();
    auto lock = std::make_shared<std::mutex>();
    UpdateAssetBundle& d = Fresh();
    d.files().SetHook([steps, lock](const std::string& step) {
      std::lock_guard held(*lock);
      if (std::find(steps->begin(), steps->end(), step) == steps->end()) steps->push_back(step);
      return UpdateFiles::Fault::None;
    });
    EXPECT_TRUE(Run(d));
    EXPECT_TRUE(InUse(r2));
    WaitForWorkers();
    std::lock_guard held(*lock);
    return *steps;
  }
  /// A hook planting fault at the first step named step.
  static UpdateFiles::Hook At(const std::string& step, UpdateFiles::Fault fault) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    return [step, fault, done](const std::string& now) {
      return now == step && !done->exchange(true) ? fault : UpdateFiles::Fault::None;
    };
  }
};

TEST_F(ReleaseInstall, APackStagedForAnAbandonedReleaseIsNeverSwappedInBesideAnothersPacks) {
  UpdateAssetBundle& first = Fresh();
  Serve(r3);
  const std::string gz = test::Gzip(r3.packs[1].bytes);
  WriteRaw(Served("b.n.gz"), gz.substr(0, gz.size() - 40));  // r3 fails half-way, a staged
  ASSERT_TRUE(Run(first));
  EXPECT_TRUE(InUse(r1));
  ASSERT_EQ(StagingFolders().size(), 1u);

  Serve(r2);  // a rollback to r2: still newer than r1
  ASSERT_TRUE(Run(Next()));
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_TRUE(InUse(r2));
  EXPECT_TRUE(StagingFolders().empty()) << "r3's staging went before r2 was staged, r2's after its swap";
}

TEST_F(ReleaseInstall, TheLocalListAndVersionFileChangeOnlyWithTheSwap) {
  UpdateAssetBundle& d = Fresh();
  const std::string list = ReadRaw(Local("ResourceInfoData.csv"));
  const std::string resVer = ReadRaw(Local("resVer.txt"));
  int unchanged = 0;
  const auto check = [&](int, int) {
    unchanged += ReadRaw(Local("ResourceInfoData.csv")) == list && ReadRaw(Local("resVer.txt")) == resVer;
  };
  d.downloadUpdate.push_back(check);
  d.decompressUpdate.push_back(check);
  ASSERT_TRUE(Run(d));
  EXPECT_EQ(unchanged, 4) << "two downloads and two unpackings, each seeing the list and version of r1";
  EXPECT_TRUE(InUse(r2));
}

// A partial download or a staged pack left by another release with the same version code (re-signed
// with other contents) is not taken for this one's.
TEST_F(ReleaseInstall, WhatAnotherReleaseLeftIsFetchedAfresh) {
  ReleaseSet other = r2;
  other.packs[0].bytes = test::RandomBytes(1500, 50);
  const std::vector<std::pair<const char*, test::HttpFault>> leftBy = {
      {"a partial download", {.cutAfterBytes = 100}},
      {"a staged pack", {}},
  };
  for (const auto& [label, fault] : leftBy) {
    SCOPED_TRACE(label);
    UpdateAssetBundle& first = Fresh();
    WriteRaw(Local("a.n.gz"), "a partial file of the layout of older builds");
    server.SetFault("/a.n.gz", fault);
    server.SetFault("/c.n.gz", {.status = 500});  // the first run never completes
    ASSERT_TRUE(Run(first));
    EXPECT_TRUE(InUse(r1));

    server.ClearFaults();
    Serve(other);
    const size_t mark = server.Requests().size();
    ASSERT_TRUE(Run(Next()));
    EXPECT_EQ(RangesSince(mark, "a.n.gz"), std::vector<std::string>{"bytes=0-"});
    EXPECT_TRUE(InUse(other));
    ExpectNoStrayFiles();
  }
}

TEST_F(ReleaseInstall, AJournalThatCannotBeReadIsDroppedWithTheListSoTheNextUpdateFetchesEveryPack) {
  UpdateAssetBundle& d = Fresh();
  WriteRaw(Local(std::string(BundleHotFix::SwapJournal::fileName)), "not a journal\n");
  ASSERT_TRUE(Run(d));
  EXPECT_TRUE(world.log().Contains("is not a swap journal"));
  for (const char* pack : {"a.n", "b.n", "c.n"}) EXPECT_EQ(Gets(std::string(pack) + ".gz"), 1) << pack;
  EXPECT_TRUE(InUse(r2));
}

// The process dies at one step of staging or swap; the next start goes offline, to the same release,
// to an older one, to a newer one or to a broken one. Whatever happens, the files in use are exactly one
// release's: r1 when it died before the swap's journal was written, r2 after.
TEST_F(ReleaseInstall, AKillAtAnyStepLeavesOneReleaseInUseWhateverTheNextStartMeets) {
  const std::vector<std::string> steps = StepsOfACleanUpdate();
  const auto journal =
      std::find_if(steps.begin(), steps.end(), [](const std::string& s) { return s == "write ResourceSwap.journal"; });
  ASSERT_NE(journal, steps.end());
  ASSERT_GE(journal - steps.begin(), 8) << "staging comes first";
  ASSERT_GE(steps.end() - journal, 6) << "then the renames of the swap";

  struct Outcome {
    const char* label;
    std::function<void(ReleaseInstall&)> arrange;
    std::function<const ReleaseSet*(ReleaseInstall&, const ReleaseSet* afterKill)> expect;
  };
  const std::vector<Outcome> outcomes = {
      {"offline", [](ReleaseInstall& t) { t.server.SetGlobalFault({.status = 503}); },
       [](ReleaseInstall&, const ReleaseSet* afterKill) { return afterKill; }},
      {"the same release", [](ReleaseInstall& t) { t.Serve(t.r2); },
       [](ReleaseInstall& t, const ReleaseSet*) { return &t.r2; }},
      {"an older release", [](ReleaseInstall& t) { t.Serve(t.r0); },
       [](ReleaseInstall&, const ReleaseSet* afterKill) { return afterKill; }},
      {"a newer release", [](ReleaseInstall& t) { t.Serve(t.r3); },
       [](ReleaseInstall& t, const ReleaseSet*) { return &t.r3; }},
      {"a broken release", [](ReleaseInstall& t) { t.ServeBroken(); },
       [](ReleaseInstall&, const ReleaseSet* afterKill) { return afterKill; }},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const ReleaseSet* afterKill = steps.begin() + static_cast<std::ptrdiff_t>(i) <= journal ? &r1 : &r2;
    for (const Outcome& outcome : outcomes) {
      SCOPED_TRACE("killed at \"" + steps[i] + "\", then " + outcome.label);
      UpdateAssetBundle& dying = Fresh();
      dying.files().SetHook(At(steps[i], UpdateFiles::Fault::Kill));
      RunToTheEnd(dying);
      ASSERT_TRUE(dying.files().Killed());

      UpdateAssetBundle& next = Next();
      outcome.arrange(*this);
      ASSERT_TRUE(Run(next));
      EXPECT_EQ(finished, std::vector<bool>{true});
      EXPECT_TRUE(InUse(*outcome.expect(*this, afterKill)));
      ExpectNoStrayFiles();
    }
  }
}

// One step fails (a full disk, a file the system refuses). The update ends with one release in use, or
// reports false while a swap waits to be finished; the next start installs the release.
TEST_F(ReleaseInstall, AFailureAtAnyStepLeavesOneReleaseInUseAndTheNextStartInstallsTheRelease) {
  const std::vector<std::string> steps = StepsOfACleanUpdate();
  for (const std::string& step : steps) {
    SCOPED_TRACE("failed at \"" + step + "\"");
    UpdateAssetBundle& failing = Fresh();
    failing.files().SetHook(At(step, UpdateFiles::Fault::Fail));
    ASSERT_TRUE(Run(failing));
    if (finished == std::vector<bool>{true}) {
      EXPECT_TRUE(InUse(r1) || InUse(r2));
    } else {
      EXPECT_TRUE(fs::exists(Local(std::string(BundleHotFix::SwapJournal::fileName))))
          << "only a swap left to finish may report false";
    }
    ASSERT_TRUE(Run(Next()));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_TRUE(InUse(r2));
    ExpectNoStrayFiles();
  }
}

}  // namespace
