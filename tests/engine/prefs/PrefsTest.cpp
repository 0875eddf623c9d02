/*
 * Runs the preference store against real files, each test in a temporary folder of its own. Values
 * set through one store are read through a second one opened on the same path, which proves they
 * reached the disk, and listings of the folder show which files a load or save leaves there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the names are sorted before they are compared.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps line endings as given, so kept bytes can be compared exactly. The temporary
// stream closes at the end of the statement, before a store opens the file.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(Prefs, ValuesSurviveAReload) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  {
    engine::Prefs prefs(file);
    prefs.SetString("KeyString", "d1n0-h3rd");
    prefs.SetString("DataPath", "ServerExtensionData/");
    prefs.SetInt("isDownloadingFile", 1);
    prefs.SetInt("volume", -7);
    prefs.DeleteKey("DataPath");
  }
  engine::Prefs reloaded(file);
  EXPECT_EQ(reloaded.GetString("KeyString"), "d1n0-h3rd");
  EXPECT_EQ(reloaded.GetInt("isDownloadingFile"), 1);
  EXPECT_EQ(reloaded.GetInt("volume"), -7);
  EXPECT_FALSE(reloaded.HasKey("DataPath"));
  EXPECT_EQ(reloaded.GetString("DataPath", "none"), "none");
  EXPECT_EQ(reloaded.GetInt("KeyString", 5), 5) << "a text is not an integer";

  reloaded.DeleteAll();
  // The store that deleted is still open, so the deletion must be on disk without waiting for its
  // destructor.
  EXPECT_FALSE(engine::Prefs(file).HasKey("KeyString"));
}

class CorruptPrefs : public ::testing::TestWithParam<std::string> {};

TEST_P(CorruptPrefs, IsKeptAsideAndTheStoreStartsEmpty) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  WriteText(file, GetParam());
  // Capturing starts before the store is built, since the constructor itself loads the file and
  // logs the error.
  engine::LogCapture log;

  engine::Prefs prefs(file);

  EXPECT_FALSE(prefs.HasKey("KeyString"));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1);
  const std::vector<std::string> names = FileNames(dir.path());
  // A single file means the bad one was moved, not copied, and no new store is written until a
  // value is set.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("prefs.json.corrupt-", 0), 0u) << names[0];
  std::string kept;
  ASSERT_TRUE(engine::ReadWholeFile(dir.path() / names[0], kept));
  EXPECT_EQ(kept, GetParam());

  prefs.SetInt("isDownloadingFile", 0);
  EXPECT_TRUE(engine::Prefs(file).HasKey("isDownloadingFile"));
}

// One bad value condemns the whole file, even beside a good KeyString. 3000000000 is above the int
// maximum 2147483647, -2147483649 is one below the minimum, 1e400 overflows a double, and the
// 100000 nested arrays could exhaust the stack of a recursive parser.
INSTANTIATE_TEST_SUITE_P(Files, CorruptPrefs,
                         ::testing::Values("{\"KeyString\": \"abc\"", "[1, 2]", "", "\"text\"", "\x89PNG\r\n",
                                           "{\"KeyString\": \"abc\", \"isDownloadingFile\": 3000000000}",
                                           "{\"KeyString\": \"abc\", \"n\": -2147483649}",
                                           "{\"KeyString\": \"abc\", \"deep\": " + std::string(100000, '[') +
                                               std::string(100000, ']') + "}",
                                           "{\"KeyString\": 1e400}"));

TEST(Prefs, LoadingRemovesWhatAKilledSaveLeftBehind) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  WriteText(file, "{\"KeyString\": \"abcdefgh\"}");
  // A cut-off temporary file next to a complete store: its text must be ignored and the file
  // removed.
  WriteText(dir.path() / "prefs.json.tmp-999999999-4", "{\"KeyStr");
  engine::Prefs prefs(file);
  EXPECT_EQ(prefs.GetString("KeyString"), "abcdefgh");
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"prefs.json"});
}

TEST(Prefs, WritesLeaveOnlyTheStoreFileBehind) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  engine::Prefs prefs(file);
  for (int i = 0; i < 20; ++i) prefs.SetInt("n" + std::to_string(i), i);
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"prefs.json"});
  EXPECT_EQ(engine::Prefs(file).GetInt("n19"), 19);
}

}  // namespace
