#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/TestWorld.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/DeviceInfo.h"

namespace {

namespace fs = std::filesystem;

size_t FileCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  test::TempDir dir;
  const fs::path file = dir.path() / "PlayerData";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "a much longer first version"));
  ASSERT_TRUE(engine::WriteFileAtomically(file, "second"));
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(file, text));
  EXPECT_EQ(text, "second");
  EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(AtomicFile, AFailedReplaceKeepsTheOldAndLeavesNoTemporary) {
  test::TempDir dir;
  const fs::path target = dir.path() / "occupied";
  fs::create_directories(target / "inside");  // a folder that is not empty cannot be renamed over
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomically(target, "new", &error));
  EXPECT_NE(error.find("occupied"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(FileCount(dir.path()), 1u);

  EXPECT_FALSE(engine::WriteFileAtomically(dir.path() / "no-such-folder" / "file", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, ReadingWhatIsNoFileFailsWithAReason) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "PlayerData");
  for (const char* name : {"absent", "PlayerData"}) {
    SCOPED_TRACE(name);
    std::string text = "untouched";
    std::string error;
    EXPECT_FALSE(engine::ReadWholeFile(dir.path() / name, text, &error));
    EXPECT_EQ(text, "untouched");
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

TEST(AtomicFile, KeepAsideNeverOverwritesAnEarlierCopy) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  std::ofstream(file) << "first";
  const fs::path firstAside = engine::KeepAside(file);
  std::ofstream(file) << "second";
  const fs::path secondAside = engine::KeepAside(file);

  ASSERT_FALSE(firstAside.empty());
  ASSERT_FALSE(secondAside.empty());
  EXPECT_NE(firstAside, secondAside);
  EXPECT_FALSE(fs::exists(file));
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(firstAside, text));
  EXPECT_EQ(text, "first");
  ASSERT_TRUE(engine::ReadWholeFile(secondAside, text));
  EXPECT_EQ(text, "second");
}

TEST(DeviceInfo, UniqueIdentifierIsStableHexAndCanBeOverridden) {
  test::TempDir dir;
  engine::DeviceInfo device(dir.path());
  const std::string id = device.UniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(engine::DeviceInfo(dir.path()).UniqueIdentifier(), id);

  device.OverrideUniqueIdentifier("test-device");
  EXPECT_EQ(device.UniqueIdentifier(), "test-device");
}

}  // namespace
