/*
 * Runs whole updates against a local HTTP server that misbehaves in a chosen way, and checks what
 * the update leaves behind. Most tests publish a new release over an installed older one, arrange
 * a fault, make a driver and step frames until it reports. A report of true also comes when an
 * update fails but the older packs are all there, so the tests look at files, log and requests to
 * tell the outcomes apart. In tests that loop over cases, the server's request list keeps growing,
 * while game state and recorded reports are reset before each run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "UpdateFixture.h"

namespace {

namespace fs = std::filesystem;
using BundleHotFix::UpdateAssetBundle;
using test::Pack;
using test::ReadRaw;
using test::WriteRaw;

// Adds to the fixture the two-pack release that most tests use and the checks they share. The
// members are public because the case tables reach them from lambdas through a reference to the
// test.
class UpdateSafety : public test::UpdateFixture {
 public:
  // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so the ".gz"
  // stays near 4000 bytes and a cut at 1500 falls inside it.
  const Pack a{"a.n", 2, test::RandomBytes(4000, 21)};
  const Pack b{"b.n", 2, test::RandomBytes(4000, 22)};
  // Set by a case's arrange, which runs before its driver exists; the loop reads it afterwards to
  // lower that driver's maxPackBytes.
  bool bombCap = false;
  size_t mark = 0;  // requests the server had seen when the case began

  // The server offers code 3 while the folder is at code 2. Both packs go from version 1 to 2 with
  // new bytes, so an update has to fetch both.
  void Standard() {
    Release(3, "1.1.0", {a, b});
    Installed(2, "1.1.0", {{"a.n", 1, "old a"}, {"b.n", 1, "old b"}});
  }
  int Errors() { return world.log().CountAt(engine::LogLevel::Error); }
  // Call this while the server still offers the release under test, because the staging folder's
  // name is worked out from the files served now. The packs in use must still be the ones Standard
  // installed: name[0] turns "a.n" into "old a".
  void ExpectNothingStaged() {
    for (const char* name : {"a.n", "b.n"}) {
      EXPECT_FALSE(fs::exists(Staged(name))) << name;
      EXPECT_FALSE(fs::exists(StagingOfServed() / (std::string(name) + ".tempgz"))) << name;
      EXPECT_TRUE(Holds(Local(name), std::string("old ") + name[0])) << name;
    }
  }
  // Flips bits in 16 bytes from the middle on and leaves the length and both ends as they were, so
  // the damage lies in the compressed data. The input must have at least 31 bytes, or the loop
  // would run past its end.
  static std::string Corrupted(std::string gz) {
    for (size_t i = gz.size() / 2; i < gz.size() / 2 + 16; ++i) gz[i] = static_cast<char>(gz[i] ^ 0x5a);
    return gz;
  }
};

// Server faults that a retry or a fresh start overcomes; each ends with both packs in place.
struct Recoverable {
  const char* label;
  // Runs after Standard, so StagingOfServed already names the folder that this update will use.
  std::function<void(UpdateSafety&)> arrange;
  // Runs after the update has reported, with the fault still set.
  std::function<void(UpdateSafety&)> check;
};

TEST_F(UpdateSafety, TransferFaultsAreRetriedAndTheUpdateCompletes) {
  const std::vector<Recoverable> cases = {
      {"cut after 1500 bytes",
       [](UpdateSafety& t) { t.server.SetFault("/a.n.gz", {.cutAfterBytes = 1500, .times = 1}); },
       [](UpdateSafety& t) {
         // The first GET starts at 0 and is cut with 1500 bytes saved, so the retry asks only for
         // what follows them.
         EXPECT_EQ(t.RangesSince(t.mark, "a.n.gz"), (std::vector<std::string>{"bytes=0-", "bytes=1500-"}));
       }},
      {"200 to a ranged request",
       [](UpdateSafety& t) {
         fs::create_directories(t.StagingOfServed());
         // The junk is 38 bytes long, which is why the check expects the request "bytes=38-". Had
         // the answer been appended to it, the pack could not match its hash.
         WriteRaw(t.StagingOfServed() / "a.n.gz", "junk that is not the start of the file");
         t.server.SetFault("/a.n.gz", {.ignoreRange = true, .times = 1});
       },
       [](UpdateSafety& t) {
         EXPECT_EQ(t.RangesSince(t.mark, "a.n.gz"), std::vector<std::string>{"bytes=38-"})
             << "one GET: the whole file replaced the partial one";
       }},
      {"no Content-Length: the GET's own answer gives the length",
       [](UpdateSafety& t) { t.server.SetFault("/a.n.gz", {.noContentLength = true}); },
       [](UpdateSafety& t) { EXPECT_EQ(t.RangesSince(t.mark, "a.n.gz"), std::vector<std::string>{"bytes=0-"}); }},
      {"no Content-Length and a cut: resumed from where the file ends",
       [](UpdateSafety& t) {
         t.server.SetFault("/a.n.gz", {.cutAfterBytes = 1500, .noContentLength = true, .times = 1});
       },
       [](UpdateSafety& t) {
         const auto ranges = t.RangesSince(t.mark, "a.n.gz");
         // Guards the indexing below. Where the second range starts is left open; it only must not
         // begin again at 0.
         ASSERT_EQ(ranges.size(), 2u);
         EXPECT_EQ(ranges[0], "bytes=0-");
         EXPECT_NE(ranges[1], "bytes=0-");
       }},
      {"no Content-Length, the whole file already here",
       [](UpdateSafety& t) {
         fs::create_directories(t.StagingOfServed());
         // With the complete file in place the request starts at its very end, where the server
         // has nothing to send.
         WriteRaw(t.StagingOfServed() / "a.n.gz", test::Gzip(t.a.bytes));
         t.server.SetFault("/a.n.gz", {.noContentLength = true});
       },
       [](UpdateSafety& t) {
         EXPECT_EQ(t.RangesSince(t.mark, "a.n.gz").size(), 1u) << "one GET, answered 416: nothing is missing";
       }},
  };
  for (const Recoverable& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case serves the same release and so shares one staging folder. What an earlier case
    // staged or installed would otherwise spare this one its downloads.
    fs::remove_all(updateDir());
    fs::create_directories(updateDir());
    Standard();
    // Requests of earlier cases stay in the server's list, so the range checks skip this many.
    mark = server.Requests().size();
    c.arrange(*this);
    FreshRun();
    finished.clear();
    ASSERT_TRUE(Run(MakeDriver()));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_TRUE(Holds(Local("a.n"), a.bytes));
    EXPECT_TRUE(Holds(Local("b.n"), b.bytes));
    c.check(*this);
    // Workers must be done before the faults are cleared and the next case deletes the folder they
    // write to.
    WaitForWorkers();
    server.ClearFaults();
  }
}

// Faults in what arrives: the pack is deleted, nothing is staged, the update ends once, and the next
// start (the server mended) fetches the pack afresh.
struct Rejected {
  const char* label;
  std::function<void(UpdateSafety&)> arrange;
};

// Each case runs two updates: one with the bad pack, which must change nothing in use, and one
// after a restart with the good release, which must complete.
TEST_F(UpdateSafety, ABadPackIsDeletedAndEndsTheUpdateOnceAfterTheTransferStopped) {
  const std::vector<Rejected> cases = {
      {"corrupt gzip", [](UpdateSafety& t) { WriteRaw(t.Served("a.n.gz"), Corrupted(test::Gzip(t.a.bytes))); }},
      {"truncated gzip",
       [](UpdateSafety& t) {
         const std::string gz = test::Gzip(t.a.bytes);
         // The served file itself is short, so asking again could not bring the missing 100 bytes.
         WriteRaw(t.Served("a.n.gz"), gz.substr(0, gz.size() - 100));
       }},
      {"tampered pack (another pack's bytes, the list unchanged)",
       [](UpdateSafety& t) { WriteRaw(t.Served("a.n.gz"), test::Gzip(test::RandomBytes(4000, 99))); }},
      {"a listed hash one digit short (re-signed)",
       [](UpdateSafety& t) {
         std::string list = ReadRaw(t.Served("ResourceInfoData.csv"));
         const std::string hash = test::Sha256Hex(t.a.bytes);
         // Leaves 63 of the 64 hex digits. The list is signed again afterwards, so the signature
         // holds and the refusal has to come from comparing the pack's hash.
         list.replace(list.find(hash), hash.size(), hash.substr(1));
         t.Sign(ReadRaw(t.Served("resVer.txt")), list);
       }},
      {"a gzip bomb",
       [](UpdateSafety& t) {
         // Three million zero bytes compress to far less than the cap of 1,000,000, so the
         // download passes and only the unpacked size goes over it.
         WriteRaw(t.Served("a.n.gz"), test::Gzip(std::string(3'000'000, '\0')));
         t.bombCap = true;
       }},
  };
  for (const Rejected& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(updateDir());
    fs::create_directories(updateDir());
    // Also puts back the good pack, list and signature that the case before replaced.
    Standard();
    // Must come before arrange, which sets it again for the one case that needs it.
    bombCap = false;
    world.log().Clear();
    c.arrange(*this);
    // b's transfer is running when a fails: the end must wait for it to stop.
    server.SetFault("/b.n.gz", {.stallMs = 300});
    FreshRun();
    finished.clear();
    const int errors = Errors();
    UpdateAssetBundle& driver = MakeDriver();
    bool transferStoppedFirst = false;
    // Looks at the log at the moment of the report. A check made after Run could find the line
    // even if it had been written later than the report.
    driver.finishCallback.push_back(
        [&](bool) { transferStoppedFirst = world.log().Contains("b.n: the transfer has stopped; the update ends"); });
    if (bombCap) driver.maxPackBytes = 1'000'000;
    ASSERT_TRUE(Run(driver));
    // Waiting and then stepping ten more frames gives a wrong second report the time to show up.
    WaitForWorkers();
    world.Step(10);
    EXPECT_EQ(finished, std::vector<bool>{true}) << "one report; the older packs are all there";
    EXPECT_GT(Errors(), errors);
    EXPECT_EQ(world.log().Count("the pack is deleted and the update ends"), 1);
    EXPECT_TRUE(transferStoppedFirst) << "the report waited for b's transfer to stop";
    EXPECT_FALSE(fs::exists(StagingOfServed() / "a.n.gz")) << "deleted so the next start fetches it afresh";
    ExpectNothingStaged();
    // The mark stays set in the prefs after a failed update, and the restart below clears it once
    // its update completes.
    EXPECT_TRUE(Downloading());
    EXPECT_EQ(ReadRaw(Local("resVer.txt")), "2\n1.1.0\n");

    server.ClearFaults();
    // Mends the server. Release rewrites the packs, the list and the signature, so it undoes the
    // list that one case had signed again.
    Release(3, "1.1.0", {a, b});
    finished.clear();
    // Restart waits for the workers before it destroys the old driver, so the reference must not
    // be used after this.
    ASSERT_TRUE(Run(Restart(driver)));
    EXPECT_TRUE(Holds(Local("a.n"), a.bytes));
    EXPECT_TRUE(Holds(Local("b.n"), b.bytes));
    EXPECT_FALSE(Downloading());
    WaitForWorkers();
  }
}

TEST_F(UpdateSafety, ACompressedFileAboveTheSizeCapIsNeverFetched) {
  Standard();
  UpdateAssetBundle& driver = MakeDriver();
  // Each ".gz" has about 4000 bytes, so the length given in the answer to HEAD is enough to refuse
  // it.
  driver.maxPackBytes = 1000;
  ASSERT_TRUE(Run(driver));
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_TRUE(world.log().Contains("above the cap of 1000 bytes per pack"));
  EXPECT_EQ(server.CountRequests("HEAD", "/a.n.gz"), 1);
  EXPECT_EQ(Gets("a.n.gz"), 0);
  // The one request is the HEAD for a; b was not even asked about.
  EXPECT_EQ(PackRequests(), 1) << "the update ended at once";
  EXPECT_FALSE(fs::exists(StagingOfServed() / "a.n.gz"));
  ExpectNothingStaged();
}

TEST_F(UpdateSafety, AReleaseWhoseSignatureDoesNotCoverItsFilesIsRefusedBeforeAnyPackIsAsked) {
  const std::vector<std::pair<const char*, std::function<void(UpdateSafety&)>>> cases = {
      {"list changed after signing",
       [](UpdateSafety& t) {
         std::string list = ReadRaw(t.Served("ResourceInfoData.csv"));
         // Changes one digit and keeps the length. The list still reads well, and only the
         // signature shows that it was changed.
         list.replace(list.find("a.n,2"), 5, "a.n,9");
         WriteRaw(t.Served("ResourceInfoData.csv"), list);
       }},
      {"another release's version file", [](UpdateSafety& t) { WriteRaw(t.Served("resVer.txt"), "4\n1.1.0\n"); }},
      {"signed by another key",
       [](UpdateSafety& t) {
         // The signature is valid for these very files, but the driver holds the public key of the
         // fixture's own pair.
         const auto other = BundleHotFix::ReleaseSignature::GenerateKeyPair();
         WriteRaw(t.Served("ResourceInfoData.csv.sig"),
                  *BundleHotFix::ReleaseSignature::Sign(other->privateKeyPem, ReadRaw(t.Served("resVer.txt")),
                                                        ReadRaw(t.Served("ResourceInfoData.csv"))));
       }},
      {"no signature", [](UpdateSafety& t) { fs::remove(t.Served("ResourceInfoData.csv.sig")); }},
  };
  for (const auto& [label, arrange] : cases) {
    SCOPED_TRACE(label);
    // Rewrites all three release files, so the change made by the case before is gone.
    Standard();
    arrange(*this);
    FreshRun();
    finished.clear();
    const int errors = Errors();
    ASSERT_TRUE(Run(MakeDriver()));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_GT(Errors(), errors);
    // Counts since the test began, so it holds for the earlier cases too.
    EXPECT_EQ(PackRequests(), 0);
    EXPECT_FALSE(Downloading());
    ExpectNothingStaged();
  }
}

// Names the list may not give a pack: they are no plain file name, are one of the update's own files, or
// end like the files the update keeps of a pack (so that one pack could stand for another's).
TEST_F(UpdateSafety, AListNamingAPackTheUpdateCannotUseEndsTheUpdateBeforeAnyFileIsTouched) {
  // Each name comes with a piece of the log line that must explain the refusal. Of the long names,
  // 129 is the first length above the limit, 160 the longest that the log shows whole, and 300 one
  // that it has to cut.
  const std::vector<std::pair<std::string, const char*>> names = {
      {"../escape.n", "no plain file name"},
      {"sub/dir.n", "no plain file name"},
      {"/abs.n", "no plain file name"},
      {"back\\slash.n", "no plain file name"},
      {"..", "no plain file name"},
      {"sp ace.n", "no plain file name"},
      {std::string(129, 'x'), "longer than 128 bytes"},
      {std::string(160, 'z'), "longer than 128 bytes"},
      {std::string(300, 'y'), "longer than 128 bytes"},
      {"ResourceInfoData.csv", "the update's own files"},
      {"resVer.txt", "the update's own files"},
      {"ResourceInfoData.csv.sig", "the update's own files"},
      {"ResourceSwap.journal", "the update's own files"},
      {"Staging", "the update's own files"},
      {"a.n.temp", "\".temp\""},
      {"a.n.tempgz", "\".tempgz\""},
      {"a.n.gz", "\".gz\""},
  };
  for (const auto& [name, why] : names) {
    SCOPED_TRACE(name);
    // Serves a's pack; the next line replaces the list by one that also has the bad name. That
    // list is properly signed, so the refusal rests on the name alone.
    Release(3, "1.1.0", {a});
    Sign("3\n1.1.0\n", test::ListText({a, {name, 1, "evil"}}));
    Installed(2, "1.1.0", {{"a.n", 1, "old a"}});
    const std::string list = ReadRaw(Local("ResourceInfoData.csv"));
    FreshRun();
    finished.clear();
    world.log().Clear();
    ASSERT_TRUE(Run(MakeDriver()));
    EXPECT_EQ(finished, std::vector<bool>{true});
    // The closing quote tells the two forms apart: 160 letters are followed by a quote at once,
    // while 300 letters become the first 160, three dots and a quote.
    const std::string shown = name.size() > 160 ? name.substr(0, 160) + "...\"" : name + "\"";
    EXPECT_TRUE(world.log().Contains("names the pack \"" + shown)) << "the log names it, cut after 160 bytes";
    EXPECT_TRUE(world.log().Contains(why));
    EXPECT_EQ(PackRequests(), 0);
    EXPECT_FALSE(Downloading());
    EXPECT_EQ(ReadRaw(Local("a.n")), "old a");
    EXPECT_EQ(ReadRaw(Local("ResourceInfoData.csv")), list);
    EXPECT_EQ(ReadRaw(Local("resVer.txt")), "2\n1.1.0\n");
    // "../escape.n" taken from the update folder would land here, one level up.
    EXPECT_FALSE(fs::exists(world.dataDir() / "escape.n.gz"));
  }
}

// Five retries per update, not per pack: three failures of a and three of b are one too many.
TEST_F(UpdateSafety, TheRetryBudgetIsSharedByEveryPackOfTheUpdate) {
  Standard();
  server.SetFault("/a.n.gz", {.cutAfterBytes = 100, .times = 3});
  server.SetFault("/b.n.gz", {.cutAfterBytes = 100, .times = 3});
  UpdateAssetBundle& driver = MakeDriver();
  ASSERT_TRUE(Run(driver));
  EXPECT_EQ(driver.downloadRetryCount, 5);
  EXPECT_EQ(Gets("a.n.gz"), 4) << "three cut, the fourth complete";
  EXPECT_EQ(Gets("b.n.gz"), 3) << "the third cut of b is the sixth failure";
  EXPECT_EQ(finished, std::vector<bool>{true}) << "the older packs are all there";
  // A pack that arrived whole stays staged although the update failed, but it does not go into use
  // without the rest of the release.
  EXPECT_TRUE(Holds(Staged("a.n"), a.bytes));
  EXPECT_TRUE(Holds(Local("b.n"), "old b")) << "nothing is swapped in";
  EXPECT_TRUE(Downloading());
}

// An exception on a worker (a file the system refuses, memory) is that pack's failure: the update
// retries a download within its budget, rejects an unpacking, and reports once either way.
TEST_F(UpdateSafety, AnExceptionOnAWorkerIsThatPacksFailureAndTheUpdateReports) {
  // The first word picks the step that throws; the second text is the log line showing how the
  // update took it.
  const std::vector<std::pair<std::string, const char*>> throwing = {
      {"download", "the transfer failed: File name too long"},
      {"unpack", "unpacking failed: File name too long"},
  };
  for (const auto& [step, logged] : throwing) {
    SCOPED_TRACE(step);
    fs::remove_all(updateDir());
    fs::create_directories(updateDir());
    Standard();
    FreshRun();
    finished.clear();
    world.log().Clear();
    UpdateAssetBundle& driver = MakeDriver();
    // The copy is captured by value below because the driver keeps the hook and stays in the scene
    // after this pass of the loop has ended.
    const std::string prefix = step + " ";
    driver.files().SetHook([prefix](const std::string& now) {
      // Matches both ends of the text because the staging folder's name stands between them. It
      // throws on every attempt for a, so retrying a download cannot help, while b goes through.
      if (now.starts_with(prefix) && now.ends_with("a.n.gz")) throw std::runtime_error("File name too long");
      return BundleHotFix::UpdateFiles::Fault::None;
    });
    ASSERT_TRUE(Run(driver));
    WaitForWorkers();
    EXPECT_EQ(finished, std::vector<bool>{true}) << "one report; the older packs are all there";
    EXPECT_TRUE(world.log().Contains(logged));
    EXPECT_EQ(world.log().Count("Loom work item failed"), 0) << "nothing reached the runner unhandled";
    EXPECT_TRUE(Holds(Local("a.n"), "old a"));
  }
}

// Workers download and unpack; what they come to is handed back to the main thread, where every callback
// runs and every file of the staging and the swap changes.
TEST_F(UpdateSafety, HandBacksFromTheWorkersRunOnTheMainThread) {
  Standard();
  UpdateAssetBundle& driver = MakeDriver();
  // The test body steps the frames itself, so its own thread is the main thread here.
  const std::thread::id mainThread = std::this_thread::get_id();
  std::mutex lock;
  std::vector<std::string> offMain;
  int mainSteps = 0;
  // Download and unpack steps call this hook from worker threads, so it takes the lock. Those two
  // kinds are let through; any other step is counted and must come from the main thread.
  driver.files().SetHook([&](const std::string& step) {
    const bool workerStep = step.starts_with("download ") || step.starts_with("unpack ");
    std::lock_guard held(lock);
    if (workerStep) return BundleHotFix::UpdateFiles::Fault::None;
    if (std::this_thread::get_id() != mainThread) offMain.push_back(step);
    ++mainSteps;
    return BundleHotFix::UpdateFiles::Fault::None;
  });
  // Makes a callback that takes any arguments, so one checker fits both the progress callbacks
  // with two ints and the finish callback with a bool. The name is captured by value because the
  // parameter is gone once onMain returns.
  const auto onMain = [&](const char* what) {
    return [&, what](auto&&...) {
      if (std::this_thread::get_id() != mainThread) offMain.push_back(what);
    };
  };
  driver.downloadUpdate.push_back(onMain("downloadUpdate"));
  driver.decompressUpdate.push_back(onMain("decompressUpdate"));
  driver.finishCallback.push_back(onMain("finishCallback"));
  ASSERT_TRUE(Run(driver));
  // No worker may still be calling the hook when the locals it refers to are read below.
  WaitForWorkers();
  EXPECT_EQ(decompresses.size(), 2u);
  EXPECT_GE(mainSteps, 10) << "staging and swap went through the main thread's hand-backs";
  // front() would be invalid on an empty vector, but GoogleTest evaluates the message only when
  // the check fails, and then there is an entry.
  EXPECT_TRUE(offMain.empty()) << offMain.front();
  EXPECT_TRUE(Holds(Local("a.n"), a.bytes));
}

// A driver that goes (its scene unloaded) stops its transfer instead of fetching on for nobody.
TEST_F(UpdateSafety, ADriverThatGoesStopsItsTransfer) {
  // Eight pieces with 200 ms between them take over a second, which leaves time to remove the
  // driver in the middle of the transfer.
  const Pack big{"a.n", 2, test::RandomBytes(8 * test::TestHttpServer::pieceBytes, 31)};
  Release(3, "1.1.0", {big});
  Installed(2, "1.1.0", {{"a.n", 1, "old a"}});
  server.SetFault("/a.n.gz", {.pieceDelayMs = 200});
  UpdateAssetBundle& driver = MakeDriver();
  // Started without Run, because no report is expected from a driver that is about to go.
  driver.StartUpdate();
  const fs::path gz = StagingOfServed() / "a.n.gz";
  ASSERT_TRUE(StepUntil([&] {
    std::error_code ec;
    // For a missing file file_size returns the largest value and sets ec, so the size alone would
    // pass before the transfer had begun.
    return fs::file_size(gz, ec) > 0 && !ec;
  }));
  // The driver reference is dead from here on; what follows looks only at the worker count and the
  // files.
  world.engine().DestroyImmediate(driver.gameObject());
  ASSERT_TRUE(StepUntil([] { return BundleHotFix::Loom::numThreads() == 0; }));
  EXPECT_LT(fs::file_size(gz), test::Gzip(big.bytes).size()) << "the transfer stopped with its driver";
  EXPECT_TRUE(Holds(Local("a.n"), "old a"));
}

// Three starts on one folder: the version file stalls, then a pack stalls, then the pack is
// answered with status 500. Each must end in one report with the old packs in use.
TEST_F(UpdateSafety, AStalledOrFailingServerEndsTheUpdate) {
  Standard();
  // Five seconds is well over the one-second low-speed limit that MakeDriver sets, so the request
  // times out instead of being waited for.
  server.SetFault("/resVer.txt", {.stallMs = 5000});
  UpdateAssetBundle& driver = MakeDriver();
  ASSERT_TRUE(Run(driver));
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_EQ(PackRequests(), 0);

  server.ClearFaults();
  server.SetFault("/a.n.gz", {.stallMs = 5000});
  finished.clear();
  UpdateAssetBundle& second = Restart(driver);
  ASSERT_TRUE(Run(second));
  EXPECT_EQ(second.downloadRetryCount, 5) << "every attempt timed out";
  // One first attempt and five retries. The start before this one asked for no pack, so the count
  // begins at zero.
  EXPECT_EQ(server.CountRequests("HEAD", "/a.n.gz"), 6);
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_TRUE(Downloading());
  ExpectNothingStaged();

  server.ClearFaults();
  server.SetFault("/a.n.gz", {.status = 500});
  finished.clear();
  UpdateAssetBundle& third = Restart(second);
  ASSERT_TRUE(Run(third));
  // The count runs on from the second start: 6 and another 6. The new driver has a full retry
  // budget of its own.
  EXPECT_EQ(server.CountRequests("HEAD", "/a.n.gz"), 12);
  EXPECT_EQ(finished, std::vector<bool>{true});
  ExpectNothingStaged();
}

// The time-outs judge a stall, not the length of a transfer: a slow server that keeps sending is waited
// for, though the whole transfer lasts longer than both the connect and the low-speed limits.
TEST_F(UpdateSafety, ASlowSteadyDownloadLongerThanEveryTimeOutIsNeverCut) {
  // Ten pieces 300 ms apart take about three seconds, more than either limit set below, while each
  // single pause stays far under both.
  const Pack big{"a.n", 2, test::RandomBytes(10 * test::TestHttpServer::pieceBytes, 41)};
  Release(3, "1.1.0", {big});
  Installed(2, "1.1.0", {{"a.n", 1, "old a"}});
  server.SetFault("/a.n.gz", {.pieceDelayMs = 300});
  UpdateAssetBundle& driver = MakeDriver();
  driver.httpOptions.connectTimeoutSeconds = 1;
  driver.httpOptions.lowSpeedSeconds = 2;  // libcurl samples once a second: room for a busy machine
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run(driver));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Confirms the premise: had the transfer been quicker than the limit, the checks below would
  // prove nothing.
  EXPECT_GT(seconds, static_cast<double>(driver.httpOptions.lowSpeedSeconds)) << "the transfer was long";
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_EQ(Gets("a.n.gz"), 1) << "one transfer, never cut and resumed";
  EXPECT_EQ(driver.downloadRetryCount, 0);
  EXPECT_TRUE(Holds(Local("a.n"), big.bytes));
}

// Each case puts one file over its own size limit and expects the update to end before a pack is
// asked for.
TEST_F(UpdateSafety, OversizedSmallFilesEndTheUpdateLikeAnUnreachableServer) {
  // The version file begins with eight good bytes and is padded to eight over its limit, so its
  // start still reads as a version. The other two are one byte over.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"resVer.txt", "3\n1.1.0\n" + std::string(UpdateAssetBundle::maxResVerBytes, ' ')},
      {"ResourceInfoData.csv", std::string(UpdateAssetBundle::maxResourceListBytes + 1, 'x')},
      {"ResourceInfoData.csv.sig", std::string(UpdateAssetBundle::maxSignatureBytes + 1, 's')},
  };
  for (const auto& [file, content] : cases) {
    SCOPED_TRACE(file);
    // Puts back the file that the case before made too long, so that only one is oversized at a
    // time.
    Standard();
    WriteRaw(Served(file), content);
    FreshRun();
    finished.clear();
    const int errors = Errors();
    ASSERT_TRUE(Run(MakeDriver()));
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_GT(Errors(), errors);
    EXPECT_EQ(PackRequests(), 0);
  }
}

}  // namespace
