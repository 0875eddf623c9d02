/*
 * Drives the PlayerData singleton against real files in a test world and checks the values it
 * loads, the bytes it writes and the lines it logs. The first Instance() call reads the save file,
 * or the template when no usable save is there; world.ForgetGameState() drops the loaded profile,
 * so the next Instance() acts as a new launch. Saves are queued and written in the background, so
 * a test calls FileTool::FinishWrites() before it reads or replaces the file by hand. A rejected
 * file is moved beside the save file, where KeptAside finds it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/StuckDisk.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "data/PlayerData.h"
#include "engine/assets/Resources.h"
#include "engine/io/SaveWriter.h"

namespace {

using test::KeptAside;
using test::ReadRaw;
using test::WriteRaw;

// googletest builds a new fixture for each test, so a profile loaded or saved by one test does not
// reach the next.
class PlayerDataTest : public testing::Test {
 protected:
  // The path has to match the one PlayerData uses itself, since tests plant files here before the
  // first Instance() call.
  std::filesystem::path SaveFile() const { return world.dataDir() / "PlayerData"; }

  test::TestWorld world;
};

// Two launches in one test: the first finds no save and takes the template, the second must find
// what the first one saved.
TEST_F(PlayerDataTest, FirstLaunchCopiesTheTemplateAndLaterLaunchesReadTheCopy) {
  PlayerData* profile = PlayerData::Instance();
  const auto& skins = profile->playerData.skinInfo.skinItemList;
  ASSERT_EQ(skins.size(), 10u);
  // Ids are the position plus one, and only the first skin starts unlocked: index 0 is id 1 and
  // UnLock, index 9 is id 10 and Lock.
  for (size_t i = 0; i < skins.size(); ++i) {
    EXPECT_EQ(skins[i].id, static_cast<int>(i) + 1);
    EXPECT_EQ(skins[i].state, i == 0 ? SkinItemState::UnLock : SkinItemState::Lock);
  }
  EXPECT_EQ(profile->CurUseSkinId(), 1);
  EXPECT_EQ(profile->NickName(), std::nullopt);
  EXPECT_TRUE(profile->GetMissionInfo().countList.empty());
  const auto templateText = world.engine().Get<::engine::Resources>().LoadText("Data/JSON/PlayerData");
  ASSERT_TRUE(templateText);
  // The template's copy is queued by the load, so without this wait the read below could come
  // before the file exists.
  ASSERT_TRUE(FileTool::FinishWrites());
  // Compared byte for byte: the template's text with one newline after it.
  EXPECT_EQ(ReadRaw(SaveFile()), *templateText + "\n");

  profile->SetScore(1200);
  profile->SetNickName("Rex");
  // The lookup returns a pointer into the profile's own record, so this assignment is part of what
  // SaveData writes.
  profile->GetSkinInfoById(3)->state = SkinItemState::Try;
  ASSERT_TRUE(profile->SaveData());
  // There is no wait for the disk here: the next load must give the values just saved even if
  // their write was still queued.
  world.ForgetGameState();

  PlayerData* again = PlayerData::Instance();
  EXPECT_EQ(again->Score(), 1200);
  EXPECT_EQ(again->NickName(), "Rex");
  EXPECT_EQ(again->GetSkinInfoById(3)->state, SkinItemState::Try);
}

// Pins the exact text of a save. Since missing keys load as defaults and unknown ones are skipped,
// renaming a key would silently reset that field for existing saves.
TEST_F(PlayerDataTest, SavedJsonKeepsTheFieldOrderAndNumbers) {
  PlayerData* profile = PlayerData::Instance();
  // One skin is enough to show the layout and keeps the expected text short. The one that stays is
  // unlocked, which is written as state 0.
  profile->playerData.skinInfo.skinItemList.resize(1);
  profile->GetMissionInfo().countList = {4, 0};
  profile->GetMissionInfo().finishStateList = {true, false};
  ASSERT_TRUE(profile->SaveData());
  ASSERT_TRUE(FileTool::FinishWrites());
  EXPECT_EQ(ReadRaw(SaveFile()), R"({"playerInfo":{"playerLevel":1,"score":0,"nickName":null,"higtestCount":0},)"
                                 R"("skinInfo":{"curUseSkinId":1,"skinItemList":[{"id":1,"state":0,"tryCount":0}]},)"
                                 R"("missionInfo":{"countList":[4,0],"finishStateList":[true,false]}})"
                                 "\n");
}

// Lets saves from builds with fewer or more fields load: playerLevel is absent and stays 1, while
// "mood" and "later" have no field and are passed over.
TEST_F(PlayerDataTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  WriteRaw(SaveFile(), R"({"playerInfo":{"score":75,"mood":"happy"},"skinInfo":{"curUseSkinId":2},"later":[1]})"
                       "\n");
  PlayerData* profile = PlayerData::Instance();
  EXPECT_EQ(profile->Score(), 75);
  EXPECT_EQ(profile->GetPlayerInfo().playerLevel, 1);
  EXPECT_EQ(profile->CurUseSkinId(), 2);
  EXPECT_TRUE(profile->playerData.skinInfo.skinItemList.empty()) << "the saved file wins over the template";
  // Neither a missing key nor an unknown one counts as damage, so no error may be logged.
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
}

// Each text breaks one rule, and one broken value rejects the whole file. 12.9 would truncate to
// 12, 4294967296 would wrap to 0 in 32 bits, -2147483649 is one below the smallest int, and state
// 3 is one past Lock, which is 2. An empty file and a top-level list fail too, as the root must be
// an object. Depth counts even under an unknown key: 17 lists inside the root object exceed the
// limit of 16.
TEST_F(PlayerDataTest, DamagedProfileIsKeptAsideAndNeverOverwritten) {
  // Numbers of the wrong kind or out of range are damage too: never wrapped, truncated or cast.
  const std::string damaged[] = {
      "{\"playerInfo\":{\"score\":9", R"({"playerInfo":{"score":"many"}})", "[]", "",
      R"({"playerInfo":{"score":12.9}})", R"({"playerInfo":{"score":3000000000}})",
      R"({"playerInfo":{"higtestCount":1e20}})", R"({"playerInfo":{"playerLevel":true}})",
      R"({"skinInfo":{"curUseSkinId":-2147483649}})",
      R"({"skinInfo":{"skinItemList":[{"id":1,"state":3,"tryCount":0}]}})",
      R"({"skinInfo":{"skinItemList":[{"id":1,"state":-1,"tryCount":0}]}})",
      R"({"missionInfo":{"countList":[1,2,4294967296]}})", R"({"missionInfo":{"finishStateList":[0]}})",
      R"({"missionInfo":{"countList":7}})", R"({"playerInfo":5})", R"({"skinInfo":[]})", R"({"missionInfo":"x"})",
      R"({"skinInfo":{"skinItemList":[5]}})",
      // Nesting far deeper than a save's: once it took the program down.
      R"({"playerInfo":{"score":)" + std::string(50000, '[') + std::string(50000, ']') + "}}",
      std::string(50000, '[') + std::string(50000, ']'),
      R"({"later":)" + std::string(17, '[') + std::string(17, ']') + "}", R"({"playerInfo":{"score":1e400}})",
      R"({"playerInfo":{"score":-1e400}})", R"({"playerInfo":{"score":123456789012345678901234567890}})"};
  for (const auto& content : damaged) {
    // Some texts are 100000 characters long, so the trace shows just their start.
    SCOPED_TRACE(content.substr(0, 60));
    // The last round's save lands before this round's damage, as a new run's start would find it.
    ASSERT_TRUE(FileTool::FinishWrites());
    // Files kept by the round before would break the check below for exactly one.
    for (const auto& old : KeptAside(world.dataDir(), "PlayerData")) std::filesystem::remove(old);
    WriteRaw(SaveFile(), content);
    world.ForgetGameState();
    // Cleared so that the "kept as" line found below belongs to this round.
    world.log().Clear();

    PlayerData* profile = PlayerData::Instance();
    // Ten skins can only come from the template, as the defaults without it hold an empty list.
    EXPECT_EQ(profile->playerData.skinInfo.skinItemList.size(), 10u) << "starts from the template: " << content;
    EXPECT_TRUE(world.log().Contains("save file PlayerData is not a valid profile; kept as")) << content;

    // A save made after the damage writes the normal save file. The kept file must still hold the
    // damaged bytes unchanged.
    profile->SetScore(10);
    ASSERT_TRUE(profile->SaveData());
    const auto aside = KeptAside(world.dataDir(), "PlayerData");
    ASSERT_EQ(aside.size(), 1u) << content;
    EXPECT_EQ(ReadRaw(aside[0]), content);
  }
}

TEST_F(PlayerDataTest, NumbersAtTheEndsOfTheirRangesLoadExactly) {
  WriteRaw(SaveFile(), R"({"playerInfo":{"score":2147483647,"higtestCount":-2147483648,"playerLevel":3.0},)"
                       R"("skinInfo":{"curUseSkinId":2,"skinItemList":[{"id":2,"state":2,"tryCount":2147483647.0}]}})");

  // A reference into the singleton, valid only while the game state is not forgotten.
  const PlayerDataParam& record = PlayerData::Instance()->playerData;

  EXPECT_EQ(record.playerInfo.score, 2147483647);
  EXPECT_EQ(record.playerInfo.higtestCount, -2147483648);
  EXPECT_EQ(record.playerInfo.playerLevel, 3);
  // ASSERT rather than EXPECT, since indexing an empty list below would be undefined behaviour.
  ASSERT_EQ(record.skinInfo.skinItemList.size(), 1u);
  EXPECT_EQ(record.skinInfo.skinItemList[0].state, SkinItemState::Lock);
  EXPECT_EQ(record.skinInfo.skinItemList[0].tryCount, 2147483647);
  // No kept file means the save was accepted, not replaced by the template.
  EXPECT_TRUE(test::KeptAside(world.dataDir(), "PlayerData").empty());
}

// Skins are found by id and missions by a slot one below their id. An unknown skin gives null,
// which callers have to check; a mission without a slot gives 0 or false and a log line.
TEST_F(PlayerDataTest, SkinLookupAndMissionSlots) {
  PlayerData* profile = PlayerData::Instance();
  EXPECT_EQ(profile->GetSkinInfoById(99), nullptr);
  profile->GetSkinInfoById(2)->tryCount = 1;
  EXPECT_EQ(profile->playerData.skinInfo.skinItemList[1].tryCount, 1) << "the record itself, not a copy";

  // Taken by reference, so filling the lists here changes the profile the calls below work on. The
  // template leaves them empty, which would give no mission a slot.
  auto& missions = profile->GetMissionInfo();
  missions.countList.assign(32, 0);
  missions.finishStateList.assign(32, false);
  // Mission 1 uses slot 0.
  missions.countList[0] = 7;
  EXPECT_EQ(profile->GetMissionFinishCount(1), 7);
  profile->SetMissionFinishState(1, true);
  EXPECT_TRUE(missions.finishStateList[0]);
  EXPECT_TRUE(profile->GetMissionFinishState(1));

  world.log().Clear();
  // Ids 1 to 32 have slots here, so 33 is one past the end and 0 one before the start. Each of the
  // three calls logs one line.
  EXPECT_EQ(profile->GetMissionFinishCount(33), 0);
  EXPECT_FALSE(profile->GetMissionFinishState(0));
  profile->SetMissionFinishState(33, true);
  // Setting a state out of range must not grow the list.
  EXPECT_EQ(missions.finishStateList.size(), 32u);
  EXPECT_EQ(world.log().Count("has no slot"), 3);
}

// The wording depends on what failed: 4e9 is whole but too big for 32 bits, so it gets a different
// line from text in the same field. In the last case 16 lists inside the root object make 17
// levels, one too many.
TEST_F(PlayerDataTest, TheErrorLineNamesTheKeyAndWhatWasWanted) {
  // A save file's content and the exact first line its load must log.
  struct Case {
    std::string content;
    std::string line;
  };
  const Case cases[] = {
      {R"({"missionInfo":{"finishStateList":[0]}})", "PlayerData: finishStateList holds 0, not true or false"},
      {R"({"skinInfo":{"skinItemList":[{"state":"x"}]}})",
       R"(PlayerData: state holds "x", not a value of its enumeration)"},
      {R"({"playerInfo":{"score":"多"}})", R"(PlayerData: score holds "多", not a whole number)"},
      {R"({"playerInfo":{"score":4e9}})", "PlayerData: score holds 4000000000.0, not a whole number of 32 bits"},
      {R"({"skinInfo":5})", "PlayerData: skinInfo is not a JSON object"},
      {R"({"a":)" + std::string(16, '[') + std::string(16, ']') + "}", "PlayerData: nested deeper than 16 levels"},
  };
  // The same reset as for a damaged file: let writes land, drop old kept files, plant the content,
  // then forget the profile and the log.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ASSERT_TRUE(FileTool::FinishWrites());
    for (const auto& old : KeptAside(world.dataDir(), "PlayerData")) std::filesystem::remove(old);
    WriteRaw(SaveFile(), c.content);
    world.ForgetGameState();
    world.log().Clear();
    PlayerData::Instance();
    ASSERT_FALSE(world.log().Lines().empty());
    // The reason has to be logged first, ahead of lines about what was done with the file.
    EXPECT_EQ(world.log().Lines()[0].text, c.line);
  }
}

// Keeps a large wrong value from flooding the log: the text shown is cut at 64 bytes and ends in
// three dots.
TEST_F(PlayerDataTest, AWrongValueIsShownShortInItsErrorLine) {
  std::string list;
  // Joins 0 to 9999 with commas, the first without one, which gives a list of nearly 49000
  // characters.
  for (int i = 0; i < 10000; ++i) list += (i ? "," : "") + std::to_string(i);
  WriteRaw(SaveFile(), R"({"playerInfo":{"score":[)" + list + "]}}");
  PlayerData::Instance();
  // Held in a local so that both iterators and the line found belong to one list.
  const auto lines = world.log().Lines();
  const auto line = std::find_if(lines.begin(), lines.end(),
                                 [](const auto& l) { return l.text.find("score holds") != std::string::npos; });
  ASSERT_NE(line, lines.end());
  // The first 64 bytes of the list.
  EXPECT_EQ(line->text,
            "PlayerData: score holds [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,2..., "
            "not a whole number");
}

// The text is valid JSON of just over 2097152 bytes, twice the limit, so its size alone is the
// reason to reject it.
TEST_F(PlayerDataTest, AFileFarLargerThanAProfileIsKeptAside) {
  const std::string huge = R"({"playerInfo":{"nickName":")" + std::string(2u << 20, 'x') + "\"}}";
  WriteRaw(SaveFile(), huge);
  PlayerData* profile = PlayerData::Instance();
  EXPECT_EQ(profile->NickName(), std::nullopt) << "starts from the template";
  EXPECT_TRUE(world.log().Contains("save file PlayerData is larger than 1048576 bytes; kept as"));
  const auto aside = KeptAside(world.dataDir(), "PlayerData");
  ASSERT_EQ(aside.size(), 1u);
  // Equal sizes show that the whole file was kept, not just the part within the limit.
  EXPECT_EQ(std::filesystem::file_size(aside[0]), huge.size());
}

// The save itself is intact and must load, while the leftovers beside it are deleted unread,
// whether half written or empty.
TEST_F(PlayerDataTest, UnfinishedSavesOfAKilledRunAreRemovedAtTheNextStart) {
  WriteRaw(SaveFile(), R"({"playerInfo":{"score":5}})");
  WriteRaw(world.dataDir() / "PlayerData.tmp-999999999-0", R"({"playerInfo":{"sco)");
  WriteRaw(world.dataDir() / "PlayerData.tmp-999999999-1", "");
  EXPECT_EQ(PlayerData::Instance()->Score(), 5);
  EXPECT_TRUE(world.log().Contains("removed 2 unfinished save file(s) of PlayerData"));
  EXPECT_FALSE(std::filesystem::exists(world.dataDir() / "PlayerData.tmp-999999999-0"));
  EXPECT_FALSE(std::filesystem::exists(world.dataDir() / "PlayerData.tmp-999999999-1"));
}

// Shows that saving does not block the game while a write hangs, and that a load waits for queued
// saves instead of reading an old or missing file.
TEST_F(PlayerDataTest, AStuckDiskLeavesFramesRunningAndTheNextLoadSeesTheLastSave) {
  test::StuckDisk disk;
  // Installed before the first Instance() call, so that the template's copy is held as well.
  GameRoot::Current().saves().SetBeforeWrite(disk.Hook());
  disk.Stick();
  PlayerData* profile = PlayerData::Instance();
  // The copy must have reached the writer before the loop starts; still queued, it could merge
  // with the saves that follow and the count of two arrivals below would not hold.
  ASSERT_TRUE(disk.WaitForArrivals(1)) << "the template's copy is on its way";
  const uint64_t framesBefore = world.engine().time().FrameCount();
  // Each round saves and runs a frame while the disk is stuck. A save that waited for the disk
  // would hang here.
  for (int score = 1; score <= 50; ++score) {
    profile->SetScore(score);
    ASSERT_TRUE(profile->SaveData());
    world.Step();
  }
  EXPECT_EQ(world.engine().time().FrameCount(), framesBefore + 50);
  EXPECT_FALSE(std::filesystem::exists(SaveFile())) << "nothing has reached the disk yet";
  // A save holds the profile as it was when saved, not the game's record it came from.
  profile->SetScore(999);

  // Slow from here on: a load that did not wait for the queued save would find no file at all.
  disk.SetDelay(std::chrono::milliseconds(100));
  disk.Free();
  world.ForgetGameState();
  // 50 is the last saved score: 999 was set but not saved, and a missing file would have given the
  // template's score.
  EXPECT_EQ(PlayerData::Instance()->Score(), 50);
  EXPECT_EQ(disk.Arrived().size(), 2u) << "the template's copy, then the fifty saves as one";
  EXPECT_TRUE(KeptAside(world.dataDir(), "PlayerData").empty());
}

// A plain TEST, because this world needs its own assets folder. With both sources unusable the
// profile falls back to the defaults of its fields.
TEST(PlayerDataWithoutATemplate, NeitherFileNorTemplateGivesAnEmptyProfileAndALine) {
  // A damaged save beside a damaged template: the save is kept aside, the template gives nothing.
  test::TempDir assets;
  std::filesystem::create_directories(assets.path() / "Resources/Data/JSON");
  // The object is cut off after its first key, so the template cannot be parsed.
  WriteRaw(assets.path() / "Resources/Data/JSON/PlayerData", R"({"playerInfo":)");
  // The assets folder is declared first and so destroyed last, which keeps it in place for as long
  // as the world may read from it.
  test::TestWorld world(test::TestWorldOptions{.assetsDir = assets.path()});
  WriteRaw(world.dataDir() / "PlayerData", R"({"playerInfo":{"score":"high"}})");
  PlayerData* profile = PlayerData::Instance();
  EXPECT_EQ(profile->Score(), 0);
  EXPECT_EQ(profile->NickName(), std::nullopt);
  EXPECT_TRUE(world.log().Contains("profile starts empty: neither the saved file nor the template gave one"));
  // Only the player's save is kept aside in the data directory.
  EXPECT_EQ(KeptAside(world.dataDir(), "PlayerData").size(), 1u);
}

}  // namespace
