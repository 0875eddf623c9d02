#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/TestWorld.h"
#include "data/SettingData.h"

namespace {

std::string ReadRaw(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRaw(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

class SettingDataTest : public testing::Test {
 protected:
  void SetUp() override { SettingData::ReleaseInstance(); }
  void TearDown() override { SettingData::ReleaseInstance(); }
  std::filesystem::path SaveFile() const { return world.dataDir() / "SettingJsonData"; }

  test::TestWorld world;
};

TEST_F(SettingDataTest, FirstLaunchWritesTheDefaults) {
  SettingData* settings = SettingData::Instance();
  EXPECT_EQ(settings->settingData.musicVol, 1.0f);
  EXPECT_EQ(settings->Language(), LanguageType::Chinese);
  EXPECT_EQ(settings->DetectQualityLevel(), DevicesQualityLevel::UnKnow);
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::High);
  EXPECT_TRUE(settings->IsOpenMusic());
  EXPECT_TRUE(settings->IsOpenSound());
  EXPECT_EQ(ReadRaw(SaveFile()),
            R"({"musicVol":1.0,"soundVol":1.0,"sensitivity":1.0,"language":0,)"
            R"("detectQualityLevel":3,"forceSetQualityLevel":2})"
            "\n");
}

TEST_F(SettingDataTest, ChangesSurviveASaveAndVolumesKeepTheirShortForm) {
  SettingData* settings = SettingData::Instance();
  settings->settingData.musicVol = 0.3f;
  settings->SetLanguage(LanguageType::Russian);
  ASSERT_TRUE(settings->SaveData());
  EXPECT_NE(ReadRaw(SaveFile()).find(R"("musicVol":0.3,)"), std::string::npos);
  SettingData::ReleaseInstance();

  EXPECT_EQ(SettingData::Instance()->settingData.musicVol, 0.3f);
  EXPECT_EQ(SettingData::Instance()->Language(), LanguageType::Russian);
}

TEST_F(SettingDataTest, FileWithoutAKeyLoadsThatFieldsDefault) {
  WriteRaw(SaveFile(), R"({"musicVol":0.5,"soundVol":0.25,"language":1,"detectQualityLevel":0,)"
                       R"("forceSetQualityLevel":1})"
                       "\n");
  SettingData* settings = SettingData::Instance();
  EXPECT_EQ(settings->settingData.sensitivity, 1.0f);
  EXPECT_EQ(settings->settingData.musicVol, 0.5f);
  EXPECT_EQ(settings->settingData.soundVol, 0.25f);
  EXPECT_EQ(settings->Language(), LanguageType::English);
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::Mid);
}

TEST_F(SettingDataTest, FirstDetectionSetsTheQualityInForceAndLaterOnesDoNot) {
  SettingData* settings = SettingData::Instance();
  std::vector<DevicesQualityLevel> told;
  settings->QualityOnChange.push_back([&told](DevicesQualityLevel level) { told.push_back(level); });

  settings->SetDetectQualityLevel(DevicesQualityLevel::Low);
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::Low);
  EXPECT_EQ(told, std::vector{DevicesQualityLevel::Low});

  settings->SetDetectQualityLevel(DevicesQualityLevel::High);
  EXPECT_EQ(settings->DetectQualityLevel(), DevicesQualityLevel::High);
  EXPECT_EQ(settings->QualityLevel(), DevicesQualityLevel::Low);
  EXPECT_EQ(told.size(), 1u);

  settings->SetPlayerSettingQualityLevel(DevicesQualityLevel::Mid);
  EXPECT_EQ(settings->PlayerSettingQualityLevel(), DevicesQualityLevel::Mid);
  EXPECT_EQ(told.back(), DevicesQualityLevel::Mid);

  settings->ChangeScene();
  settings->SetPlayerSettingQualityLevel(DevicesQualityLevel::High);
  EXPECT_EQ(told.size(), 2u) << "no listener survives a scene change";
}

TEST_F(SettingDataTest, DamagedFileIsKeptAsideAndDefaultsAreWritten) {
  WriteRaw(SaveFile(), "{\"musicVol\":0.2,");
  SettingData* settings = SettingData::Instance();
  EXPECT_EQ(settings->settingData.musicVol, 1.0f);
  EXPECT_TRUE(world.log().Contains("save file SettingJsonData is not a valid settings file; kept as"));

  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(world.dataDir())) {
    if (!entry.path().filename().string().starts_with("SettingJsonData.corrupt-")) continue;
    ++kept;
    EXPECT_EQ(ReadRaw(entry.path()), "{\"musicVol\":0.2,");
  }
  EXPECT_EQ(kept, 1);
  EXPECT_NE(ReadRaw(SaveFile()).find("\"musicVol\":1.0"), std::string::npos);
}

}  // namespace
