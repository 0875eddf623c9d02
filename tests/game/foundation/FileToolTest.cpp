/*
 * Runs the file helpers against real files in the data folder of a TestWorld: writing, reading,
 * existence, deletion and copying. A write may still be pending when createORwriteFile returns, so
 * tests that inspect the raw file call FinishWrites first. The read and write helpers take names
 * relative to the data folder, while the copy helpers are given full paths. Failures show up as
 * empty optionals, false results and log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "engine/prefs/Prefs.h"
#include "foundation/FileTool.h"

namespace {

using test::ReadRaw;
using test::WriteRaw;

TEST(FileTool, RootPathIsTheDataFolderWithASeparatorAndIsRememberedOnce) {
  test::TestWorld world;
  EXPECT_EQ(FileTool::RootPath(), world.dataDir().string() + "/");
  EXPECT_EQ(world.engine().prefs().GetString("DataPath"), world.dataDir().string());

  // A different value stored under DataPath is neither used for the answer nor overwritten by the
  // later call.
  world.engine().prefs().SetString("DataPath", "/somewhere/else");
  EXPECT_EQ(FileTool::RootPath(), world.dataDir().string() + "/");
  EXPECT_EQ(world.engine().prefs().GetString("DataPath"), "/somewhere/else");
}

TEST(FileTool, WrittenTextReadsBackWithItsLineFeed) {
  test::TestWorld world;
  for (const std::string text : {"x", "", "first line\nsecond line", "恐龙 {\"a\":1}"}) {
    FileTool::createORwriteFile("note", text);
    ASSERT_TRUE(FileTool::FinishWrites());
    EXPECT_EQ(ReadRaw(world.dataDir() / "note"), text + "\n");
    EXPECT_EQ(FileTool::ReadAllFile("note"), text + "\n");
    // Without a line feed, find gives npos and substr keeps the whole text, so one expression
    // serves "x" as well as the two-line text, which yields "first line".
    EXPECT_EQ(FileTool::ReadFile("note"), text.substr(0, text.find('\n')));
  }
}

TEST(FileTool, ShorterTextOverALongerFileLeavesNoTrace) {
  test::TestWorld world;
  FileTool::createORwriteFile("save", std::string(500, 'L'));
  ASSERT_TRUE(FileTool::FinishWrites());
  // The second write must truncate: overwriting in place would leave 494 of the old letters behind
  // the six bytes of "short\n".
  FileTool::createORwriteFile("save", "short");
  ASSERT_TRUE(FileTool::FinishWrites());
  EXPECT_EQ(ReadRaw(world.dataDir() / "save"), "short\n");
}

TEST(FileTool, ReadingDropsAByteOrderMarkAndStopsAtAnyLineEnd) {
  test::TestWorld world;
  // The escape \xBF ends at 'l', which is no hexadecimal digit; a text beginning with a to f would
  // be swallowed into it.
  WriteRaw(world.dataDir() / "bom", "\xEF\xBB\xBFline one\r\nline two\r\n");
  EXPECT_EQ(FileTool::ReadAllFile("bom"), "line one\r\nline two\r\n");
  EXPECT_EQ(FileTool::ReadFile("bom"), "line one");
}

TEST(FileTool, MissingFilesReadAsNothingWithALogLine) {
  test::TestWorld world;
  EXPECT_FALSE(FileTool::IsFileExists("absent"));
  EXPECT_EQ(FileTool::ReadAllFile("absent"), std::nullopt);
  EXPECT_EQ(FileTool::ReadFile("absent"), std::nullopt);
  // The two reads log one line each, while the existence check stays silent about the name.
  EXPECT_EQ(world.log().Count("absent"), 2);
  FileTool::DelectFile("absent");
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
}

TEST(FileTool, WriteIntoAMissingFolderFailsAndSaysSo) {
  test::TestWorld world;
  FileTool::createORwriteFile("no-such-folder/file", "x");
  EXPECT_TRUE(FileTool::FinishWrites()) << "a failed write is finished too";
  EXPECT_EQ(world.log().Count("no-such-folder/file not written: cannot create"), 1);
  FileTool::createORwriteFile("later", "y");
  ASSERT_TRUE(FileTool::FinishWrites());
  EXPECT_EQ(ReadRaw(world.dataDir() / "later"), "y\n") << "the writer goes on after a failure";
}

TEST(FileTool, ExistsAndDelete) {
  test::TestWorld world;
  FileTool::createORwriteFile("gone", "x");
  std::filesystem::create_directory(world.dataDir() / "folder");
  // No FinishWrites comes first, so a file just handed over for writing has to count as existing
  // already.
  EXPECT_TRUE(FileTool::IsFileExists("gone"));
  EXPECT_FALSE(FileTool::IsFileExists("folder"));
  FileTool::DelectFile("gone");
  EXPECT_FALSE(FileTool::IsFileExists("gone"));
}

TEST(FileTool, CopyFolderCopiesTheTreeAndOverwritesFiles) {
  test::TestWorld world;
  const auto from = world.dataDir() / "from";
  const auto to = world.dataDir() / "to";
  std::filesystem::create_directories(from / "inner" / "deeper");
  WriteRaw(from / "a.txt", "new a");
  WriteRaw(from / "inner" / "deeper" / "b.txt", "b");
  std::filesystem::create_directories(to);
  // The old content is longer than the new, so leftover bytes would show in the comparison; the
  // inner folders are absent here and have to be created by the copy.
  WriteRaw(to / "a.txt", "old a, longer than the new one");

  EXPECT_TRUE(FileTool::CopyFolder(from.string(), to.string() + "/"));

  EXPECT_EQ(ReadRaw(to / "a.txt"), "new a");
  EXPECT_EQ(ReadRaw(to / "inner" / "deeper" / "b.txt"), "b");
}

// An entry that cannot be examined or a target that cannot be written half way through is a failed
// copy with an error line: the rest is still copied and nothing is thrown.
TEST(FileTool, CopyFolderReportsAFailureHalfWayAsAFailedResult) {
  test::TestWorld world;
  const auto from = world.dataDir() / "from";
  const auto to = world.dataDir() / "to";
  std::filesystem::create_directories(from / "inner");
  WriteRaw(from / "a.txt", "a");
  WriteRaw(from / "inner" / "b.txt", "b");
  // The link points to its own name, so following it can never reach a file.
  std::filesystem::create_symlink("loop", from / "loop");  // its status cannot be read
  std::filesystem::create_directories(to / "blocked");
  WriteRaw(from / "blocked", "a file where the target holds a folder");

  // Starting from true makes the EXPECT_FALSE below fail as well if the call throws before
  // assigning a result.
  bool copied = true;
  EXPECT_NO_THROW(copied = FileTool::CopyFolder(from.string(), to.string() + "/"));

  EXPECT_FALSE(copied);
  // The link and the blocked file account for one error each; the lower bound leaves room for
  // further lines.
  EXPECT_GE(world.log().CountAt(engine::LogLevel::Error), 2);
  EXPECT_EQ(ReadRaw(to / "a.txt"), "a");
  EXPECT_EQ(ReadRaw(to / "inner" / "b.txt"), "b");
}

TEST(FileTool, CopyFileOverwritesOnlyWhenAsked) {
  test::TestWorld world;
  const auto from = world.dataDir() / "from.txt";
  const auto to = world.dataDir() / "to.txt";
  WriteRaw(from, "from");
  WriteRaw(to, "to");

  EXPECT_FALSE(FileTool::CopyFile(from.string(), to.string(), false));
  EXPECT_EQ(ReadRaw(to), "to");
  EXPECT_TRUE(FileTool::CopyFile(from.string(), to.string(), true));
  EXPECT_EQ(ReadRaw(to), "from");
}

}  // namespace
