/*
 * Checks the layer that carries out an update's file steps, using real files in a temporary
 * folder. Each test starts with its own folder holding one plain file and calls steps through
 * UpdateFiles, which gives each a text such as "write a". A hook is shown that text before the
 * work is done and can let the step go on, fail it or kill it. The tests then compare return
 * values, log lines and what is left on disk.
 */
#include "BundleHotFix/UpdateFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "engine/log/Log.h"

namespace {

namespace fs = std::filesystem;
using BundleHotFix::UpdateFiles;
using Fault = UpdateFiles::Fault;

class UpdateFilesTest : public ::testing::Test {
 public:
  UpdateFilesTest() {
    // A path under this folder is named without it, so <folder>/x reads "x" in step texts and log
    // lines.
    files.SetFolder(Path(""));
    // A plain file, so that "file/inside" has a parent that is no folder and the system must
    // refuse it.
    test::WriteRaw(dir.path() / "file", "bytes");
  }
  std::string Path(const std::string& name) const { return dir.path().string() + "/" + name; }

  test::TempDir dir;
  engine::LogCapture log;
  UpdateFiles files;
};

// A step the system refuses fails with one error line that names the step by its relative paths.
TEST_F(UpdateFilesTest, AStepTheSystemRefusesFailsWithOneLineNamingIt) {
  const struct {
    const char* step;
    std::function<bool(UpdateFilesTest&)> run;
  } cases[] = {
      {"rename absent -> there", [](UpdateFilesTest& t) { return t.files.Rename(t.Path("absent"), t.Path("there")); }},
      {"write file/inside", [](UpdateFilesTest& t) { return t.files.Write(t.Path("file/inside"), "x"); }},
      {"create file/folder/", [](UpdateFilesTest& t) { return t.files.CreateFolder(t.Path("file/folder/")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // Without this the count below would include the earlier cases' error lines, and Lines()[0]
    // would be the first case's.
    log.Clear();
    EXPECT_FALSE(c.run(*this));
    ASSERT_EQ(log.CountAt(engine::LogLevel::Error), 1);
    EXPECT_NE(log.Lines()[0].text.find(std::string("UpdateAssetBundle: ") + c.step + " failed: "), std::string::npos)
        << log.Lines()[0].text;
  }
  EXPECT_FALSE(files.Killed());
}

TEST_F(UpdateFilesTest, EveryKindOfStepDoesItsWorkAndRemovingWhatIsNotThereIsNoStep) {
  std::vector<std::string> steps;
  // Returning Fault::None lets each step really run, so both the list of steps and the disk can be
  // checked.
  files.SetHook([&](const std::string& step) {
    steps.push_back(step);
    return Fault::None;
  });
  EXPECT_TRUE(files.CreateFolder(Path("Staging/1-ab/")));
  EXPECT_TRUE(files.CreateFolder(Path("Staging/1-ab/"))) << "a folder already there";
  EXPECT_TRUE(files.Write(Path("Staging/1-ab/x.temp"), "new"));
  EXPECT_TRUE(files.Rename(Path("Staging/1-ab/x.temp"), Path("x")));
  EXPECT_TRUE(files.Remove(Path("file")));
  EXPECT_TRUE(files.Remove(Path("file")));
  EXPECT_TRUE(files.RemoveAll(Path("Staging")));
  EXPECT_TRUE(files.RemoveAll(Path("Staging")));
  // Neither file exists: Begin puts a step's text to the hook and succeeds without looking for
  // one.
  EXPECT_TRUE(files.Begin("download", Path("x.gz")));
  EXPECT_TRUE(files.Begin("unpack", "/elsewhere/y.gz"));
  // Ten calls give seven entries: the second CreateFolder, Remove and RemoveAll succeed without
  // reaching the hook.
  EXPECT_EQ(steps, (std::vector<std::string>{"create Staging/1-ab/", "write Staging/1-ab/x.temp",
                                             "rename Staging/1-ab/x.temp -> x", "remove file", "remove all of Staging",
                                             "download x.gz", "unpack /elsewhere/y.gz"}))
      << "named relative to the folder; a path outside it by its whole name";
  EXPECT_EQ(test::ReadRaw(dir.path() / "x"), "new");
  EXPECT_FALSE(fs::exists(dir.path() / "file"));
  EXPECT_FALSE(fs::exists(dir.path() / "Staging"));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 0);
}

// A planted failure fails its step only, with one line; a planted kill stops that step and every later
// one without a word, as a dead process would.
TEST_F(UpdateFilesTest, APlantedFailureFailsOneStepAndAPlantedKillStopsEveryLaterOne) {
  files.SetHook([](const std::string& step) {
    if (step == "write a") return Fault::Fail;
    if (step == "write b") return Fault::Kill;
    return Fault::None;
  });
  EXPECT_FALSE(files.Write(Path("a"), "a"));
  EXPECT_TRUE(log.Contains("UpdateAssetBundle: write a failed: planted failure"));
  EXPECT_TRUE(files.Write(Path("c"), "c")) << "the failure was one step's";
  // Drops the planted failure's line, so that the empty log checked below covers the kill and what
  // follows it.
  log.Clear();
  EXPECT_FALSE(files.Write(Path("b"), "b"));
  EXPECT_TRUE(files.Killed());
  EXPECT_FALSE(files.Write(Path("d"), "d"));
  EXPECT_FALSE(files.Rename(Path("c"), Path("e")));
  EXPECT_FALSE(files.Begin("unpack", Path("c")));
  EXPECT_FALSE(files.CreateFolder(Path("f/")));
  // c was written before the kill, so it must outlive this call and the next.
  EXPECT_FALSE(files.Remove(Path("c")));
  EXPECT_FALSE(files.RemoveAll(Path("c")));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(fs::exists(dir.path() / "f"));
  EXPECT_FALSE(fs::exists(dir.path() / "a"));
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
  EXPECT_FALSE(fs::exists(dir.path() / "d"));
  EXPECT_TRUE(fs::exists(dir.path() / "c"));
}

}  // namespace
