/*
 * Checks how reports of game events move missions towards their targets and how finished ones
 * queue up to be announced. MissionWorld supplies a table of five missions and the profile
 * template; its missions() runs Init, which gives the profile lists their slots. A report through
 * CheckAddMission or CheckSetMission changes the counts and finish flags in PlayerData, and a
 * mission that reaches its target enters finishIdList. GetTopFinishId then takes the ids out one
 * at a time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/TestWorld.h"
#include "data/MissionCheckMgr.h"
#include "data/MissionData.h"
#include "data/PlayerData.h"
#include "engine/io/AtomicFile.h"

namespace {

// A mission's progress lies in the slot one below its id, so mission 1 uses slot 0. Each Model
// differs from the id of its row, so a mix-up of the two would show.
const char* const kMissions =
    "id,Name,Desc,TargetCount,Model,MissionType\n"
    "1,Hunter,d,3,2,Kill\n"
    "2,Rich,d,1000,3,Score\n"
    "3,Collector,d,2,4,CollectWander\n"
    "4,Gatherer,d,2,5,CollectWander\n"
    "5,Big collector,d,5,6,CollectWander\n";

// A world whose assets hold the mission table above and the game's profile template, with every
// service starting from its first use.
class MissionWorld {
 public:
  MissionWorld() {
    const std::filesystem::path resources = assets_.path() / "Resources";
    std::filesystem::create_directories(resources / "Data/CSV");
    std::filesystem::create_directories(resources / "Data/JSON");
    EXPECT_TRUE(engine::WriteFileAtomically(resources / "Data/CSV/MissionData.csv", kMissions));
    std::filesystem::copy_file(test::GameAssetsDir() / "Resources/Data/JSON/PlayerData.json",
                               resources / "Data/JSON/PlayerData.json");
    world_ = std::make_unique<test::TestWorld>(test::TestWorldOptions{.assetsDir = assets_.path()});
  }

  test::TestWorld& world() { return *world_; }
  // Gives the profile's own record, not a copy, so a test that edits the lists changes what the
  // manager works on.
  MissionInfoParam& info() { return PlayerData::Instance()->GetMissionInfo(); }
  // Runs Init on each call, which fills up short lists. A test that needs them short has to take
  // the manager from Instance() instead.
  MissionCheckMgr& missions() {
    MissionCheckMgr* mgr = MissionCheckMgr::Instance();
    mgr->Init();
    return *mgr;
  }

 private:
  test::TempDir assets_;
  std::unique_ptr<test::TestWorld> world_;
};

TEST(MissionCheckMgr, InitGivesAnEmptyProfileItsSlotsOnce) {
  MissionWorld w;
  w.info().countList.clear();
  w.info().finishStateList.clear();
  w.missions();
  // Init makes 32 slots, although the table holds five missions.
  EXPECT_EQ(w.info().countList, std::vector<int>(32, 0));
  EXPECT_EQ(w.info().finishStateList, std::vector<bool>(32, false));
  EXPECT_EQ(w.world().log().Count("Init mission info"), 1);

  // Marks a slot and runs Init again; a second set-up would put it back to 0.
  w.info().countList[4] = 7;
  MissionCheckMgr::Instance()->Init();
  EXPECT_EQ(w.info().countList[4], 7) << "saved lists stay as they are";
  EXPECT_EQ(w.world().log().Count("Init mission info"), 1);
}

TEST(MissionCheckMgr, AProfileWithFewerSlotsKeepsItsProgress) {
  MissionWorld w;
  // The lists differ in length, two counts and one flag, so each has to be filled up to 32 by
  // itself. The added flag is false even though slot 1 already has a count of 900.
  w.info().countList = {2, 900};
  w.info().finishStateList = {true};
  w.missions();
  ASSERT_EQ(w.info().countList.size(), 32u);
  ASSERT_EQ(w.info().finishStateList.size(), 32u);
  EXPECT_EQ(w.info().countList[1], 900);
  EXPECT_TRUE(w.info().finishStateList[0]);
  EXPECT_FALSE(w.info().finishStateList[1]);
}

TEST(MissionCheckMgr, AKillMissionFinishesAtItsTargetAndQueuesOnce) {
  MissionWorld w;
  MissionCheckMgr& mgr = w.missions();
  // The target is 3, so the flag turns true with the third report and stays so with the fourth.
  const bool finishedAfter[] = {false, false, true, true};
  for (int report = 1; report <= 4; ++report) {
    SCOPED_TRACE(report);
    mgr.CheckAddMission(MissionType::Kill, 1);
    EXPECT_EQ(w.info().countList[0], report) << "counting goes on after the finish";
    EXPECT_EQ(w.info().finishStateList[0], finishedAfter[report - 1]);
  }
  // The fourth report is also past the target, but the mission is already finished and is not
  // queued again.
  EXPECT_EQ(mgr.finishIdList, std::vector<int>{1});
  EXPECT_EQ(w.world().log().Count("AddFinishId:1"), 1);
  EXPECT_EQ(w.info().countList[1], 0) << "other types are untouched";
}

TEST(MissionCheckMgr, AScoreIsSetNotAdded) {
  MissionWorld w;
  MissionCheckMgr& mgr = w.missions();
  // The Score mission has id 2, slot 1 and a target of 1000: 900 falls short and 1200 reaches it.
  mgr.CheckSetMission(MissionType::Score, 900);
  EXPECT_EQ(w.info().countList[1], 900);
  EXPECT_FALSE(w.info().finishStateList[1]);
  mgr.CheckSetMission(MissionType::Score, 1200);
  EXPECT_EQ(w.info().countList[1], 1200);
  EXPECT_TRUE(w.info().finishStateList[1]);
  mgr.CheckSetMission(MissionType::Score, 100);
  EXPECT_EQ(w.info().countList[1], 100) << "a set may lower the count";
  EXPECT_TRUE(w.info().finishStateList[1]) << "a finished mission stays finished";
  EXPECT_EQ(mgr.finishIdList, std::vector<int>{2});
}

TEST(MissionCheckMgr, MissionsFinishedTogetherAreAnnouncedInIdOrder) {
  MissionWorld w;
  MissionCheckMgr& mgr = w.missions();
  // One report counts for the three missions of this type. Missions 3 and 4 have a target of 2 and
  // finish, while mission 5 stands at 2 of 5.
  mgr.CheckAddMission(MissionType::CollectWander, 2);
  EXPECT_FALSE(w.info().finishStateList[4]) << "mission 5 needs 5";

  const int first = mgr.GetTopFinishId();
  EXPECT_EQ(first, 3);
  EXPECT_EQ(MissionData::Instance()->GetModel(first), 4);
  // The logged count is taken after the removal: two were queued, so 1 remains and then 0.
  EXPECT_TRUE(w.world().log().Contains("finishList Count 1"));
  const int second = mgr.GetTopFinishId();
  EXPECT_EQ(second, 4);
  EXPECT_EQ(MissionData::Instance()->GetModel(second), 5);
  EXPECT_TRUE(w.world().log().Contains("finishList Count 0"));

  w.world().log().Clear();
  EXPECT_EQ(mgr.GetTopFinishId(), -1);
  EXPECT_TRUE(w.world().log().Lines().empty()) << "an empty queue logs nothing";
}

TEST(MissionCheckMgr, ATypeWithoutMissionsChangesNothing) {
  MissionWorld w;
  MissionCheckMgr& mgr = w.missions();
  // A copy of the record, since a reference would change along with the profile and always compare
  // equal.
  const MissionInfoParam before = w.info();
  mgr.CheckAddMission(MissionType::GameFail, 5);
  mgr.CheckSetMission(MissionType::Snatch, 50);
  EXPECT_EQ(w.info().countList, before.countList);
  EXPECT_EQ(w.info().finishStateList, before.finishStateList);
  EXPECT_TRUE(mgr.finishIdList.empty());
}

TEST(MissionCheckMgr, AMissionWithoutAProfileSlotIsSkipped) {
  MissionWorld w;
  // Taken without Init, which would fill the lists up to 32 and give each mission its slot.
  MissionCheckMgr& mgr = *MissionCheckMgr::Instance();
  w.info().countList = {0, 0};
  w.info().finishStateList = {false, false};
  mgr.CheckAddMission(MissionType::CollectWander, 9);
  // Missions 3, 4 and 5 would need slots 2 to 4, but the profile has slots 0 and 1, so each is
  // reported once and skipped.
  EXPECT_EQ(w.world().log().Count("has no slot in the profile"), 3);
  EXPECT_EQ(w.info().countList, (std::vector<int>{0, 0}));
  // The largest int brings the count to its limit in one report; adding 5 more would overflow, so
  // the count has to stay there.
  mgr.CheckAddMission(MissionType::Kill, 2147483647);
  mgr.CheckAddMission(MissionType::Kill, 5);
  EXPECT_EQ(w.info().countList[0], 2147483647) << "a count saturates instead of wrapping";
}

}  // namespace
