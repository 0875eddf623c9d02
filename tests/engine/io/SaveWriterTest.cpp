// Saves leave the game thread: the writer's own thread replaces the files in order while the caller goes
// on, and every wait for it (a read of the same file, the end of the game) is bounded.
#include "engine/io/SaveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/Deadline.h"
#include "common/StuckDisk.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "engine/log/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadRaw;

// For a writer already gone there is nothing left to wait on but the file itself.
bool ComesToHold(const fs::path& file, const std::string& text) {
  // The steady clock is used because a change of the system time must not shorten or stretch the
  // ten seconds.
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (ReadRaw(file) != text) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The members outlive a writer declared inside a test body, so the hook into the disk and the log
// capture stay valid while its destructor waits for the thread.
class SaveWriterTest : public testing::Test {
 protected:
  fs::path File(const std::string& name) const { return dir.path() / name; }

  test::Deadline deadline;
  engine::LogCapture log;
  test::TempDir dir;
  test::StuckDisk disk;
};

TEST_F(SaveWriterTest, TheFileEndsWithTheLastTextAndSavesQueuedMeanwhileShareOneWrite) {
  test::WriteRaw(File("PlayerData"), "old");
  engine::SaveWriter writer;
  writer.SetBeforeWrite(disk.Hook());
  disk.Stick();
  writer.Write(File("PlayerData"), "first");
  // Waiting until the writer's thread has reached the hook is what makes the count below certain.
  // Without it, "first" might still be queued and be replaced by a later text, and one write fewer
  // would arrive.
  ASSERT_TRUE(disk.WaitForArrivals(1));
  // The disk holds the first write; these return at once and queue behind it.
  for (const char* text : {"second", "third", "fourth"}) writer.Write(File("PlayerData"), text);
  writer.Write(File("SettingJsonData"), "settings");
  // This replaces the waiting text for PlayerData but keeps its place in the queue, ahead of the
  // settings that were asked for in between.
  writer.Write(File("PlayerData"), "last");
  EXPECT_EQ(ReadRaw(File("PlayerData")), "old") << "nothing half-written while the disk is stuck";

  disk.Free();
  ASSERT_TRUE(writer.FinishAll());
  EXPECT_EQ(ReadRaw(File("PlayerData")), "last");
  EXPECT_EQ(ReadRaw(File("SettingJsonData")), "settings");
  // Five saves of PlayerData make two writes: the one already under way with "first", and a shared
  // one that carries "last".
  const std::vector<fs::path> order = {File("PlayerData"), File("PlayerData"), File("SettingJsonData")};
  EXPECT_EQ(disk.Arrived(), order) << "one write per file queued behind the stuck one, in the order first asked";
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 0);
}

TEST_F(SaveWriterTest, FinishingAFileWaitsForItsSaveOnlyAndGivesUpAfterTheLimit) {
  engine::SaveWriter writer(200ms);
  writer.SetBeforeWrite(disk.Hook());
  writer.Write(File("other"), "written");
  ASSERT_TRUE(writer.Finish(File("other")));
  EXPECT_EQ(ReadRaw(File("other")), "written") << "finished means on disk";

  disk.Stick();
  writer.Write(File("PlayerData"), "stuck");
  // The count runs on from the start of the test: the write of "other" was the first arrival and
  // the stuck one is the second.
  ASSERT_TRUE(disk.WaitForArrivals(2));
  EXPECT_TRUE(writer.Finish(File("other"))) << "a file with nothing queued does not wait for another's";
  EXPECT_FALSE(writer.Finish(File("PlayerData")));
  // The 200 ms given to the constructor appear in the message as 0.2 s.
  EXPECT_EQ(log.Count("save file " + File("PlayerData").string() +
                      " is not written yet: the disk did not finish within 0.2 s"),
            1);
  EXPECT_FALSE(writer.FinishAll());

  disk.Free();
  // The same wait succeeds once the disk moves again, so giving up did not drop the save.
  EXPECT_TRUE(writer.Finish(File("PlayerData")));
  EXPECT_EQ(ReadRaw(File("PlayerData")), "stuck");
}

TEST_F(SaveWriterTest, AFailedWriteIsLoggedWithItsFileAndTheNextOneIsWritten) {
  engine::SaveWriter writer;
  const fs::path missing = File("no-such-folder") / "PlayerData";
  const fs::path thrown = File("thrown");
  // The hook runs on the writer's own thread, where an exception that escaped would end the whole
  // process. It has to be caught there and turned into a log line.
  writer.SetBeforeWrite([thrown](const fs::path& path) {
    if (path == thrown) throw std::runtime_error("the disk went away");
  });
  writer.Write(missing, "lost");
  writer.Write(thrown, "lost too");
  writer.Write(File("SettingJsonData"), "kept");
  // FinishAll reports that nothing is pending any more, not that each write succeeded: it returns
  // true although two of the three saves failed.
  ASSERT_TRUE(writer.FinishAll());
  EXPECT_EQ(log.Count("file " + missing.string() + " not written: cannot create"), 1);
  EXPECT_EQ(log.Count("file " + thrown.string() + " not written: the disk went away"), 1);
  EXPECT_EQ(ReadRaw(File("SettingJsonData")), "kept");
  EXPECT_FALSE(fs::exists(thrown));
}

TEST_F(SaveWriterTest, GoingAwayWaitsForEveryQueuedSave) {
  // Four writes at 30 ms each need about 120 ms, so the queue is still busy when the writer goes
  // out of scope and its destructor has to wait.
  disk.SetDelay(30ms);
  {
    engine::SaveWriter writer;
    writer.SetBeforeWrite(disk.Hook());
    for (int i = 0; i < 4; ++i) writer.Write(File("file" + std::to_string(i)), "text " + std::to_string(i));
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadRaw(File("file" + std::to_string(i))), "text " + std::to_string(i));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 0);
}

TEST_F(SaveWriterTest, AStuckDiskHoldsTheEndOnlyForTheLimitAndNamesEachFileLeft) {
  const fs::path failing = File("no-such-folder") / "late";
  const auto started = std::chrono::steady_clock::now();
  {
    engine::SaveWriter writer(200ms);
    writer.SetBeforeWrite(disk.Hook());
    disk.Stick();
    writer.Write(File("PlayerData"), "profile");
    // With the first write held at the disk, the three saves below are sure to be still queued
    // when the destructor runs.
    ASSERT_TRUE(disk.WaitForArrivals(1));
    writer.Write(failing, "x");
    writer.Write(File("PlayerData"), "later profile");
    writer.Write(File("SettingJsonData"), "settings");
  }
  // The limit is 0.2 s; five seconds leave room for a loaded machine and still catch an endless
  // wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // PlayerData has one write under way and another queued, yet it is named in a single line.
  for (const char* name : {"PlayerData", "SettingJsonData"}) {
    EXPECT_EQ(log.Count("save file " + File(name).string() + " left unwritten: the disk did not finish within 0.2 s"),
              1)
        << name;
  }
  EXPECT_EQ(log.Count(failing.string() + " left unwritten"), 1);

  // The let-go thread still writes what it holds, in order, and logs nothing for a writer gone.
  disk.Free();
  // The settings were queued last, so once they are on disk the saves before them have been dealt
  // with and can be checked without waiting.
  EXPECT_TRUE(ComesToHold(File("SettingJsonData"), "settings"));
  EXPECT_EQ(ReadRaw(File("PlayerData")), "later profile");
  // The write into the missing folder fails only now, after the writer is gone, and that failure
  // must stay silent.
  EXPECT_EQ(log.Count("not written"), 0);
}

}  // namespace
