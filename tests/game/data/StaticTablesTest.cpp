/*
 * Checks the tables the game reads from CSV text: lookups by id, the level and name rules built on
 * them, and the error lines for bad data. Each test but the last writes its tables to a temporary
 * assets folder first and then builds a world on it, so that the first Instance() call parses that
 * text. Rows are numbered from 1 and an id is its row's number. One bad cell leaves the whole
 * table empty, so lookups then give 0 or empty results. The last test loads the shipped tables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "data/AINameData.h"
#include "data/LevelScoreData.h"
#include "data/MissionData.h"
#include "data/ModelData.h"
#include "engine/io/AtomicFile.h"

namespace {

// An assets folder holding only the table texts a test writes.
class TableAssets {
 public:
  // Creates the folder when needed and replaces a table already there, which is how the refresh
  // tests change the data. A failed ASSERT only leaves this method; the test goes on, marked as
  // failed.
  void Write(const std::string& table, const std::string& text) {
    const std::filesystem::path folder = dir_.path() / "Resources/Data/CSV";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(engine::WriteFileAtomically(folder / (table + ".csv"), text));
  }
  // Gives options that point at this object's folder, so it has to outlive the world made from
  // them. A fixed seed makes random draws repeatable.
  test::TestWorldOptions World(uint64_t seed = 1) const { return {.seed = seed, .assetsDir = dir_.path()}; }

 private:
  test::TempDir dir_;
};

// Bronze spans 0 to 500 in stars of 100, Silver 500 to 1500 in stars of 200, and Gold starts at
// 1500 with stars of 500 and no upper end.
const char* const kThreeLevels =
    "id,Name,SpriteName,MinScore,StarScore\n1,Bronze,b,0,100\n2,Silver,s,500,200\n3,Gold,g,1500,500\n";

// current and next are the scores where the reached star and the one after it begin, and percent
// is the way between them: 2200 lies 200 into the 500 from 2000 to 2500, so 40.
struct LevelCase {
  int score;
  const char* text;
  int current;
  int next;
  int percent;
};

// The level is the last one whose MinScore the score reaches, and the stars are the whole
// StarScore steps above it: 480 is 4 steps of 100, while 500 already starts Silver at 0 stars.
TEST(LevelScoreData, LevelStarsAndProgressOfTheWorkedExample) {
  TableAssets assets;
  assets.Write("LevelScoreData", kThreeLevels);
  test::TestWorld world(assets.World());
  LevelScoreData& levels = *LevelScoreData::Instance();

  const LevelCase cases[] = {
      {350, "Bronze3星", 300, 400, 50},  {480, "Bronze4星", 400, 500, 80}, {500, "Silver0星", 500, 700, 0},
      {2200, "Gold1星", 2000, 2500, 40}, {0, "Bronze0星", 0, 100, 0},      {9250, "Gold15星", 9000, 9500, 50},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(levels.CalculatePLvlAndStarByScore(c.score), c.text);
    EXPECT_EQ(levels.GetUpgradePercent(c.score), c.percent);
  }
  // The reverse direction, MinScore plus stars times StarScore: 0 + 3 * 100 = 300. Nine Bronze
  // stars would be 900 but stop at Silver's 500; two Gold stars give 1500 + 2 * 500 = 2500.
  EXPECT_EQ(levels.CalculateScoreByLvlStar(1, 3), 300);
  EXPECT_EQ(levels.CalculateScoreByLvlStar(1, 5), 500) << "capped at the next level's start";
  EXPECT_EQ(levels.CalculateScoreByLvlStar(1, 9), 500);
  EXPECT_EQ(levels.CalculateScoreByLvlStar(3, 2), 2500) << "the last level is not capped";
  // An id past the last row gives 0.
  EXPECT_EQ(levels.GetMinScore(4), 0);
  EXPECT_EQ(levels.GetName(2), "Silver");
  EXPECT_EQ(levels.GetSpriteNamee(3), "g");
  EXPECT_EQ(levels.GetStarScore(2), 200);
}

struct BadLevelCase {
  const char* what;
  const char* text;
  const char* errorLine;
};

// The star rules divide by StarScore and need levels in rising order from 0, so a table that
// breaks this is refused as a whole, not just the bad row.
TEST(LevelScoreData, ATableTheRulesCannotUseIsNotLoaded) {
  const BadLevelCase cases[] = {
      {"zero StarScore", "id,Name,SpriteName,MinScore,StarScore\n1,A,a,0,100\n2,B,b,500,0\n",
       "LevelScoreData: line 3, cell 5: StarScore must be above 0"},
      {"MinScore falls", "id,Name,SpriteName,MinScore,StarScore\n1,A,a,0,100\n2,B,b,500,10\n3,C,c,400,10\n",
       "LevelScoreData: line 4, cell 4: MinScore falls below the level before"},
      {"first level above 0", "id,Name,SpriteName,MinScore,StarScore\n1,A,a,10,100\n",
       "LevelScoreData: line 2, cell 4: the first level must start at MinScore 0"},
      {"no number", "id,Name,SpriteName,MinScore,StarScore\n1,A,a,0,100\n2,B,b,5OO,10\n",
       "LevelScoreData: line 3, cell 4: MinScore \"5OO\" is not a whole number"},
      {"rows not numbered", "id,Name,SpriteName,MinScore,StarScore\n1,A,a,0,100\n3,B,b,500,10\n",
       "LevelScoreData: line 3, cell 1: id \"3\" where 2 is due"},
  };
  for (const BadLevelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder and world for each case, so the table is parsed afresh and the log holds only
    // its own lines.
    TableAssets assets;
    assets.Write("LevelScoreData", c.text);
    test::TestWorld world(assets.World());
    LevelScoreData& levels = *LevelScoreData::Instance();
    // One fault gives one error line, without others following from it.
    EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 1);
    EXPECT_EQ(world.log().Count(c.errorLine), 1);
    EXPECT_EQ(levels.GetDataRow(), 0);
    // The valid first row would give a text for 700 if it had been kept.
    EXPECT_EQ(levels.CalculatePLvlAndStarByScore(700), "");
    EXPECT_EQ(levels.GetUpgradePercent(700), 0);
    EXPECT_EQ(levels.GetName(1), "");
  }
}

// A changed file takes effect through RefreshData on the same instance, and the old rows are
// dropped, not added to.
TEST(LevelScoreData, RefreshDataReplacesTheRows) {
  TableAssets assets;
  assets.Write("LevelScoreData", kThreeLevels);
  test::TestWorld world(assets.World());
  EXPECT_EQ(LevelScoreData::Instance()->GetDataRow(), 3);
  assets.Write("LevelScoreData", "id,Name,SpriteName,MinScore,StarScore\n1,Only,o,0,50\n");
  LevelScoreData::Instance()->RefreshData();
  EXPECT_EQ(LevelScoreData::Instance()->GetDataRow(), 1);
  // 120 with stars of 50 is 2 whole stars.
  EXPECT_EQ(LevelScoreData::Instance()->CalculatePLvlAndStarByScore(120), "Only2星");
}

// The draw picks from both name columns but leaves out the last row, which can still be read by
// its id.
TEST(AINameData, RandomNamesNeverComeFromTheLastRow) {
  TableAssets assets;
  assets.Write("AINameData", "id,cn,es\n1,甲,Able\n2,乙,Baker\n3,丙,Last\n");
  test::TestWorld world(assets.World(7));
  AINameData& names = *AINameData::Instance();
  std::set<std::string> drawn;
  // Enough draws to meet each of the four names. Comparing the whole set then proves both that
  // these appear and that the last row does not.
  for (int i = 0; i < 400; ++i) drawn.insert(names.GetRandomName());
  EXPECT_EQ(drawn, (std::set<std::string>{"甲", "乙", "Able", "Baker"}));
  EXPECT_EQ(names.GetCNName(3), "丙");
  EXPECT_EQ(names.GetENName(3), "Last");
}

// Leaving out the last row would leave nothing to draw here, so a single row is used itself.
TEST(AINameData, AOneRowTableAlwaysGivesItsRow) {
  TableAssets assets;
  assets.Write("AINameData", "id,cn,es\n1,甲,Able\n");
  test::TestWorld world(assets.World());
  std::set<std::string> drawn;
  for (int i = 0; i < 100; ++i) drawn.insert(AINameData::Instance()->GetRandomName());
  EXPECT_EQ(drawn, (std::set<std::string>{"甲", "Able"}));
}

// New names go in before the last row, so that they can be drawn and the old last row stays
// excluded.
TEST(AINameData, AddedNamesJoinTheDrawAndTheLastRowStaysOut) {
  TableAssets assets;
  assets.Write("AINameData", "id,cn,es\n1,甲,Able\n2,丙,Last\n");
  test::TestWorld world(assets.World(5));
  AINameData& names = *AINameData::Instance();
  EXPECT_TRUE(names.AddName("丁", "Added"));
  EXPECT_TRUE(names.AddName("戊", "Second"));
  EXPECT_FALSE(names.AddName("丁", "Added")) << "a name already there is not added twice";
  EXPECT_FALSE(names.AddName("丙", "Last"));
  // Two rows plus two accepted names; the refused ones add nothing. Ids are renumbered, which
  // moves "Last" from 2 to 4.
  EXPECT_EQ(names.GetDataRow(), 4);
  EXPECT_EQ(names.GetIDList(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(names.GetENName(4), "Last");
  std::set<std::string> drawn;
  for (int i = 0; i < 400; ++i) drawn.insert(names.GetRandomName());
  EXPECT_EQ(drawn, (std::set<std::string>{"甲", "丁", "戊", "Able", "Added", "Second"}));
}

// A name counts as known only when both its parts match. The record of known pairs has to follow
// the rows, including the last one and those a refresh loads.
TEST(AINameData, AddNameTellsPairsApartAndForgetsWhatARefreshDrops) {
  TableAssets assets;
  assets.Write("AINameData", "id,cn,es\n1,甲,Able\n2,丙,Last\n");
  test::TestWorld world(assets.World());
  AINameData& names = *AINameData::Instance();
  EXPECT_TRUE(names.AddName("ab", "c"));
  // Both pairs join to "abc", so a check on the joined text would refuse this one.
  EXPECT_TRUE(names.AddName("a", "bc")) << "two names, not their joined text";
  EXPECT_TRUE(names.AddName("c", "ab"));
  EXPECT_FALSE(names.AddName("ab", "c"));
  EXPECT_FALSE(names.AddName("丙", "Last")) << "the row that moved behind the added ones";

  assets.Write("AINameData", "id,cn,es\n1,新,New\n");
  // Afterwards only the file's row is known: its pair is refused, while pairs from before can be
  // added again, giving 1 + 2 = 3 rows.
  names.RefreshData();
  EXPECT_FALSE(names.AddName("新", "New"));
  EXPECT_TRUE(names.AddName("ab", "c")) << "names added before the refresh are gone";
  EXPECT_TRUE(names.AddName("甲", "Able"));
  EXPECT_EQ(names.GetDataRow(), 3);
}

TEST(MissionData, MissionsByTypeAndByModel) {
  TableAssets assets;
  assets.Write("MissionData",
               "id,Name,Desc,TargetCount,Model,MissionType\n"
               "1,k1,d1,3,2,Kill\n2,s1,d2,1000,3,Score\n3,k2,d3,5,4,Kill\n4,w1,d4,10,4,CollectWander\n");
  test::TestWorld world(assets.World());
  MissionData& missions = *MissionData::Instance();
  // Ids come in table order.
  EXPECT_EQ(missions.GetIdListByType(MissionType::Kill), (std::vector<int>{1, 3}));
  EXPECT_EQ(missions.GetIdListByType(MissionType::Score), (std::vector<int>{2}));
  EXPECT_TRUE(missions.GetIdListByType(MissionType::GameFail).empty());
  // Missions 3 and 4 both belong to model 4.
  EXPECT_EQ(missions.GetMissionIdByModelId(4), 3) << "the first mission of the model";
  // 0 stands for no mission, which cannot clash with an id because those start at 1.
  EXPECT_EQ(missions.GetMissionIdByModelId(1), 0);
  EXPECT_EQ(missions.GetTargetCount(2), 1000);
  EXPECT_EQ(missions.GetModel(1), 2);
  EXPECT_EQ(missions.GetName(3), "k2");
  EXPECT_EQ(missions.GetDesc(4), "d4");
  // This getter returns the cell's text, not the enumerator.
  EXPECT_EQ(missions.GetMissionType(4), "CollectWander");
}

// Type names match by exact case, so "kill" is refused, and the valid Kill mission in the first
// row is lost with the rest of the table.
TEST(MissionData, AnUnknownMissionTypeIsADataError) {
  TableAssets assets;
  assets.Write("MissionData", "id,Name,Desc,TargetCount,Model,MissionType\n1,k1,d1,3,2,Kill\n2,x,d,1,3,kill\n");
  test::TestWorld world(assets.World());
  EXPECT_TRUE(MissionData::Instance()->GetIdListByType(MissionType::Kill).empty());
  EXPECT_EQ(world.log().Count("MissionData: line 3, cell 6: MissionType \"kill\" names no mission type"), 1);
}

// The tables the game ships.
TEST(ShippedTables, LoadWithoutErrorsAndHoldWhatTheGameNeeds) {
  // Default options give the shipped assets. The tables load as they are first used below, so the
  // check for zero errors has to come last.
  test::TestWorld world;

  AINameData& names = *AINameData::Instance();
  EXPECT_GE(names.GetDataRow(), 40);
  for (int id = 1; id <= names.GetDataRow(); ++id) {
    EXPECT_FALSE(names.GetCNName(id).empty()) << id;
    EXPECT_FALSE(names.GetENName(id).empty()) << id;
  }

  LevelScoreData& levels = *LevelScoreData::Instance();
  EXPECT_GE(levels.GetDataRow(), 8);
  EXPECT_EQ(levels.CalculatePLvlAndStarByScore(0), levels.GetName(1) + "0星");

  ModelData& models = *ModelData::Instance();
  // The order matters: model id 1 is the first entry and id 10 the last, so swapping rows in the
  // table fails the test.
  const std::vector<std::string> prefabs = {"Dino_Raptor", "Dino_Trex",  "Dino_Stego", "Dino_Tricera", "Dino_Bronto",
                                            "Dino_Ankylo", "Dino_Ptera", "Dino_Spino", "Dino_Pachy",   "Dino_Para"};
  ASSERT_EQ(models.GetDataRow(), 10) << "a match of 10 herds hands out model ids 1 to 10";
  for (int id = 1; id <= 10; ++id) {
    EXPECT_EQ(models.GetPrefabName(id), prefabs[static_cast<size_t>(id - 1)]);
    EXPECT_FALSE(models.GetName(id).empty());
    EXPECT_FALSE(models.GetSkinSpriteName(id).empty());
  }

  MissionData& missions = *MissionData::Instance();
  // As ids run from 1 without gaps, this also limits the highest mission id to 32.
  EXPECT_LE(missions.GetDataRow(), 32);
  EXPECT_EQ(missions.GetMissionIdByModelId(1), 0) << "model 1 is owned from the start";
  // Each model not owned at the start needs a mission with a target above 0.
  for (int model = 2; model <= 10; ++model) {
    const int mission = missions.GetMissionIdByModelId(model);
    EXPECT_GT(mission, 0) << model;
    EXPECT_GT(missions.GetTargetCount(mission), 0) << model;
  }
  // Covers the mission types with the values 1 to 6; a further type would need a higher bound
  // here.
  for (int type = 1; type <= 6; ++type) {
    EXPECT_FALSE(missions.GetIdListByType(static_cast<MissionType>(type)).empty()) << type;
  }
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
}

}  // namespace
