/*
 * Checks how SettingData loads, saves and reports changes, using a real file in a test world. The
 * first Instance() call reads the file. When it is missing, damaged or too large, the built-in
 * defaults take over and are written without a SaveData call. Forgetting the game state stands for
 * a restart, and FileTool::FinishWrites() has to come before a test looks at a file the game
 * wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "data/SettingData.h"

namespace {

using test::ReadRaw;
using test::WriteRaw;

// Each test gets its own world, so it begins without a settings file unless it writes one.
class SettingDataTest : public testing::Test {
 protected:
  std::filesystem::path SaveFile() const { return world.dataDir() / "SettingJsonData"; }

  test::TestWorld world;
};

// Before any detection the detected level is UnKnow, yet the level in force is already High.
TEST_F(SettingDataTest, FirstLaunchWritesTheDefaults) {
  SettingData* settings = SettingData::Instance();
  EXPECT_EQ(settings->settingData.musicVol, 1.0f);
  EXPECT_EQ(settings->Language(), LanguageType::Chinese);
  EXPECT_EQ(settings->DetectQualityLevel(), DevicesQualityLevel::UnKnow);
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::High);
  EXPECT_TRUE(settings->IsOpenMusic());
  EXPECT_TRUE(settings->IsOpenSound());
  ASSERT_TRUE(FileTool::FinishWrites());
  // Enumerations are stored as numbers: Chinese is 0, UnKnow 3 and High 2. Reordering their
  // enumerators would change the meaning of files already saved.
  EXPECT_EQ(ReadRaw(SaveFile()), R"({"musicVol":1.0,"soundVol":1.0,"sensitivity":1.0,"language":0,)"
                                 R"("detectQualityLevel":3,"forceSetQualityLevel":2})"
                                 "\n");
}

// 0.3f widened to double is about 0.300000012, so a volume has to be written with the shortest
// digits that still give back the same float.
TEST_F(SettingDataTest, ChangesSurviveASaveAndVolumesKeepTheirShortForm) {
  SettingData* settings = SettingData::Instance();
  settings->settingData.musicVol = 0.3f;
  settings->SetLanguage(LanguageType::Russian);
  ASSERT_TRUE(settings->SaveData());
  ASSERT_TRUE(FileTool::FinishWrites());
  // The comma belongs to the search: it proves the digits end after 0.3.
  EXPECT_NE(ReadRaw(SaveFile()).find(R"("musicVol":0.3,)"), std::string::npos);
  world.ForgetGameState();

  // Exact equality is meant here, since the short form must read back as the same float.
  EXPECT_EQ(SettingData::Instance()->settingData.musicVol, 0.3f);
  EXPECT_EQ(SettingData::Instance()->Language(), LanguageType::Russian);
}

// Only sensitivity is missing. The other keys hold values that differ from the defaults where it
// is checked, so a load that fell back as a whole would fail.
TEST_F(SettingDataTest, FileWithoutAKeyLoadsThatFieldsDefault) {
  WriteRaw(SaveFile(), R"({"musicVol":0.5,"soundVol":0.25,"language":1,"detectQualityLevel":0,)"
                       R"("forceSetQualityLevel":1})"
                       "\n");
  SettingData* settings = SettingData::Instance();
  EXPECT_EQ(settings->settingData.sensitivity, 1.0f);
  EXPECT_EQ(settings->settingData.musicVol, 0.5f);
  EXPECT_EQ(settings->settingData.soundVol, 0.25f);
  EXPECT_EQ(settings->Language(), LanguageType::English);
  // The forced level 1 is Mid and the detected level is 0, so QualityLevel follows the forced one.
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::Mid);
}

// A detection sets the level in force only while the detected level is still UnKnow. A level set
// by the player applies at any time, and both ways tell the listeners.
TEST_F(SettingDataTest, FirstDetectionSetsTheQualityInForceAndLaterOnesDoNot) {
  SettingData* settings = SettingData::Instance();
  std::vector<DevicesQualityLevel> told;
  // The listener holds a reference to the local vector; ChangeScene drops it before the vector
  // goes out of scope.
  settings->QualityOnChange.push_back([&told](DevicesQualityLevel level) { told.push_back(level); });

  settings->SetDetectQualityLevel(DevicesQualityLevel::Low);
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::Low);
  EXPECT_EQ(told, std::vector{DevicesQualityLevel::Low});

  // The detected level is updated, but Low stays in force and the listener hears nothing.
  settings->SetDetectQualityLevel(DevicesQualityLevel::High);
  EXPECT_EQ(settings->DetectQualityLevel(), DevicesQualityLevel::High);
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::Low);
  EXPECT_EQ(told.size(), 1u);

  // The listener has now been told Low, then Mid.
  settings->SetPlayerSettingQualityLevel(DevicesQualityLevel::Mid);
  EXPECT_EQ(settings->PlayerSettingQualityLevel(), DevicesQualityLevel::Mid);
  EXPECT_EQ(told.back(), DevicesQualityLevel::Mid);

  settings->ChangeScene();
  settings->SetPlayerSettingQualityLevel(DevicesQualityLevel::High);
  EXPECT_EQ(told.size(), 2u) << "no listener survives a scene change";
}

// One bad value rejects the file: 1e39 is beyond a float's largest value of about 3.4e38, 1.5 is
// no enumerator, and 4 and -1 lie outside their enumerations. The first text ends after a readable
// 0.2, which must not be taken over either.
TEST_F(SettingDataTest, DamagedFileIsKeptAsideAndDefaultsAreWritten) {
  const std::string damaged[] = {"{\"musicVol\":0.2,",
                                 R"({"musicVol":1e39})",
                                 R"({"soundVol":"loud"})",
                                 R"({"language":4})",
                                 R"({"language":1.5})",
                                 R"({"detectQualityLevel":-1})",
                                 R"({"forceSetQualityLevel":3000000000})",
                                 R"({"musicVol":)" + std::string(50000, '[') + std::string(50000, ']') + "}",
                                 R"({"musicVol":1e400})"};
  for (const std::string& content : damaged) {
    SCOPED_TRACE(content.substr(0, 60));
    // The last round's defaults land before this round's damage, as a new run's start would find them.
    ASSERT_TRUE(FileTool::FinishWrites());
    // Leaves this round's kept file as the only one.
    for (const auto& old : test::KeptAside(world.dataDir(), "SettingJsonData")) std::filesystem::remove(old);
    WriteRaw(SaveFile(), content);
    world.ForgetGameState();
    world.log().Clear();

    SettingData* settings = SettingData::Instance();
    EXPECT_EQ(settings->settingData.musicVol, 1.0f);
    EXPECT_EQ(settings->settingData.language, LanguageType::Chinese);
    EXPECT_TRUE(world.log().Contains("save file SettingJsonData is not a valid settings file; kept as"));

    const auto kept = test::KeptAside(world.dataDir(), "SettingJsonData");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadRaw(kept.front()), content);
    // The load queued the defaults itself, so the file is read only after that write is done.
    ASSERT_TRUE(FileTool::FinishWrites());
    EXPECT_NE(ReadRaw(SaveFile()).find("\"musicVol\":1.0"), std::string::npos);
  }
}

// There is no finished save here, just a leftover. Its partial volume must not be read, so the
// default 1.0 applies.
TEST_F(SettingDataTest, UnfinishedSavesOfAKilledRunAreRemovedAtTheNextStart) {
  WriteRaw(world.dataDir() / "SettingJsonData.tmp-999999999-2", R"({"musicVol":0.)");
  EXPECT_EQ(SettingData::Instance()->settingData.musicVol, 1.0f);
  EXPECT_TRUE(world.log().Contains("removed 1 unfinished save file(s) of SettingJsonData"));
  EXPECT_FALSE(std::filesystem::exists(world.dataDir() / "SettingJsonData.tmp-999999999-2"));
}

TEST_F(SettingDataTest, TheLargestFloatLoadsAndAFileFarTooLargeGivesWayToTheDefaults) {
  // This is exactly the largest float, so the upper limit of the range is included.
  WriteRaw(SaveFile(), R"({"sensitivity":3.4028234663852886e+38})");
  EXPECT_EQ(SettingData::Instance()->settingData.sensitivity, std::numeric_limits<float>::max());

  world.ForgetGameState();
  // Valid JSON with an unknown key of 2097152 spaces, so only the size can reject it. The volume
  // of 0.5 would show if it were loaded after all.
  const std::string huge = R"({"musicVol":0.5,"padding":")" + std::string(2u << 20, ' ') + "\"}";
  WriteRaw(SaveFile(), huge);
  EXPECT_EQ(SettingData::Instance()->settingData.musicVol, 1.0f);
  EXPECT_TRUE(world.log().Contains("save file SettingJsonData is larger than 1048576 bytes; kept as"));
  ASSERT_TRUE(FileTool::FinishWrites());
  EXPECT_NE(ReadRaw(SaveFile()).find("\"musicVol\":1.0"), std::string::npos) << "the defaults are written again";
  const auto kept = test::KeptAside(world.dataDir(), "SettingJsonData");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(kept.front()), huge.size());
}

}  // namespace
