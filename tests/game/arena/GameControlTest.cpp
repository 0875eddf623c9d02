// The match controller on the real arena scene: slots, rival models, start, stop and the reset.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Resources.h"

#include "ArenaFixture.h"
#include "arena/CameraFollow.h"
#include "arena/NpcControl.h"
#include "arena/PlayerControl.h"
#include "arena/WanderDiansour.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/MissionCheckMgr.h"
#include "engine/assets/SceneManager.h"
#include "ui/GamePanel.h"

namespace arena_test {
namespace {

class GameControlTest : public ::testing::Test {
 protected:
  /// Members a rival starts with besides its leader: the herd template's value.
  int TemplateInitMembers() {
    // Reading the count from the prefab keeps the expectations in line with the game data. The
    // lookup relies on the herd component being the first one in the template. If the template
    // does not load, -1 makes the expected herd size 1 + -1 = 0, which no prepared rival matches.
    const auto doc = world.engine().Get<::engine::Resources>().LoadTemplate("Prefabs/DinasourGroup");
    return doc ? (*doc)["components"][0]["initMenberCount"].get<int>() : -1;
  }

  /// The arena scene with the player on skinId and groupCount herds, prepared by its first frame.
  GameControl& LoadArena(int skinId, int groupCount) {
    // The order matters: the skin is chosen before the scene loads, and the group count is set
    // after loading but before the first step, because that first frame prepares the herds from
    // both values.
    PlayerData::Instance()->SetCurUseSkinId(skinId);
    EXPECT_TRUE(world.engine().Get<::engine::SceneManager>().LoadScene("MainScene").Loaded());
    GameControl* control = GameControl::Instance();
    // This check does not stop the helper, so a missing controller would still be dereferenced on
    // the next line.
    EXPECT_NE(control, nullptr);
    control->groupCount = groupCount;
    world.Step();
    return *control;
  }

  test::TestWorld world;
};

// The rival models are listed in slot order, starting from slot 1, since slot 0 belongs to the
// player.
struct RivalModelCase {
  int playerSkin;
  std::vector<int> rivalModels;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RivalModelCase& c, std::ostream* os) { *os << "player on model " << c.playerSkin; }

class RivalModelTest : public GameControlTest, public ::testing::WithParamInterface<RivalModelCase> {};

// With five herds there are four rivals. They take models counting up from 1 and pass over the
// player's: for a player on 3 the rivals get 1, 2, 4 and 5. The leader's own model is checked as
// well, because the herd and its bodies each carry a modelId.
TEST_P(RivalModelTest, RivalsTakeConsecutiveModelsSkippingThePlayers) {
  GameControl& control = LoadArena(GetParam().playerSkin, 5);

  ASSERT_EQ(control.groupList.size(), 5u);
  EXPECT_EQ(control.groupList[0]->modelId, GetParam().playerSkin);
  std::vector<int> rivals;
  for (size_t i = 1; i < control.groupList.size(); ++i) rivals.push_back(control.groupList[i]->modelId);
  EXPECT_EQ(rivals, GetParam().rivalModels);
  EXPECT_EQ(control.groupList[1]->leaderDinasour->modelId, rivals[0]);
}

// The cases put the skipped model before, between and just after the first rival's choice. The
// generated names contain only letters and digits, as GoogleTest requires for parameter names.
INSTANTIATE_TEST_SUITE_P(Skins, RivalModelTest,
                         ::testing::Values(RivalModelCase{1, {2, 3, 4, 5}}, RivalModelCase{3, {1, 2, 4, 5}},
                                           RivalModelCase{2, {1, 3, 4, 5}}),
                         [](const auto& info) { return "PlayerOnModel" + std::to_string(info.param.playerSkin); });

TEST_F(GameControlTest, PreparedMatchStandsAtTheStartPointsWithItsSteering) {
  GameControl& control = LoadArena(1, 3);

  ASSERT_EQ(control.groupList.size(), 3u);
  // The player's herd has no NpcControl, so three herds give two entries, and entry i steers the
  // herd in slot i + 1. That offset is what the check on entry 0 against slot 1 confirms further
  // down.
  ASSERT_EQ(control.npcControlList.size(), 2u);
  EXPECT_EQ(control.selfGroup.Get(), control.groupList[0].Get());
  for (int slot = 0; slot < 3; ++slot) {
    DinasourGroup* group = control.groupList[static_cast<size_t>(slot)].Get();
    EXPECT_EQ(group->groupId, slot);
    EXPECT_EQ(group->isPlayer, slot == 0);
    // A slot number serves three purposes: the index in groupList, the groupId and the child index
    // of the start point. Reordering the children of the container would therefore move the herds.
    EXPECT_EQ(group->initPos, control.groupPointContainer->GetChild(slot)->Position());
    EXPECT_EQ(group->leaderDinasour->transform().Position(), group->initPos);
    EXPECT_FALSE(group->isMove);
  }
  // The player begins with two bodies whatever the template says, while a rival has its leader
  // plus the template's members.
  EXPECT_EQ(control.groupList[0]->GetGroupCount(), 2);
  EXPECT_EQ(control.groupList[1]->GetGroupCount(), 1 + TemplateInitMembers());
  EXPECT_NE(control.groupList[0]->GetComponent<PlayerControl>(), nullptr);
  EXPECT_EQ(control.npcControlList[0].Get(), control.groupList[1]->GetComponent<NpcControl>());
  EXPECT_FALSE(control.groupList[1]->nickName.empty());
}

TEST_F(GameControlTest, GameEndResetGivesBackFreshHerdsInEverySlot) {
  GameControl& control = LoadArena(1, 3);
  control.StartGame();
  world.StepSeconds(3);
  DinasourGroup* rival = control.groupList[2].Get();
  // The rival in slot 2 is emptied and reported dead first, so the reset has to rebuild a herd
  // from nothing and clear its isDead flag, not just top up a living one.
  rival->RecycleAll();
  control.ReportEnd(2, 1);
  control.StopGame();

  control.GameEndReset();
  world.Step();

  ASSERT_EQ(control.groupList.size(), 3u);
  ASSERT_EQ(control.npcControlList.size(), 2u);
  EXPECT_EQ(control.groupList[0]->GetGroupCount(), 2);
  // The stored counter is compared separately from the counted bodies, since the two could drift
  // apart when a herd is refilled.
  EXPECT_EQ(control.groupList[0]->curMenberCount, 2);
  for (size_t slot = 1; slot < 3; ++slot) {
    EXPECT_EQ(control.groupList[slot]->GetGroupCount(), 1 + TemplateInitMembers());
    EXPECT_FALSE(control.groupList[slot]->isDead);
  }
  for (DinasourGroup* group : Live(control.groupList)) EXPECT_FALSE(group->isMove);
  // One steering per herd: the old ones are gone at the end of the reset's frame.
  EXPECT_EQ(world.engine().FindObjectsOfType<PlayerControl>().size(), 1u);
  EXPECT_EQ(world.engine().FindObjectsOfType<NpcControl>().size(), 2u);
}

TEST_F(GameControlTest, StartAndStopSetEveryHerdMovingAndFreezeIt) {
  GameControl& control = LoadArena(1, 3);
  control.StartGame();
  world.StepSeconds(1);
  const glm::vec3 start = control.groupList[0]->initPos;
  const glm::vec3 moved = control.groupList[0]->leaderDinasour->transform().Position();
  // The leader has to cover more than 5 units in its first second, which shows real travel and not
  // just a flag being set.
  EXPECT_GT(glm::length(moved - start), 5.0f);
  for (DinasourGroup* group : Live(control.groupList)) EXPECT_TRUE(group->isMove);

  control.StopGame();
  // There is no step after StopGame, so the herds and every live body must already be frozen when
  // the call returns.
  for (DinasourGroup* group : Live(control.groupList)) {
    EXPECT_FALSE(group->isMove);
    for (MemberDinasour* body : Live(group->dinasourList)) EXPECT_FALSE(body->isMove);
  }
}

constexpr int kKillMission = 4;  // in the shipped mission table

int KillCount() { return PlayerData::Instance()->GetMissionFinishCount(kKillMission); }

// Four herds mean three rivals. Rival 3 falls to rival 2, then rivals 1 and 2 fall to the player,
// so the dead count goes 1, 2, 3 and the match ends only at the third report. ReportEnd takes the
// loser's group id first and the winner's second, and a kill counts for the mission and the HUD
// only when the winner is herd 0.
TEST_F(GameControlTest, OnlyThePlayersEliminationOfTheLastRivalEndsTheMatch) {
  GameControl& control = LoadArena(1, 4);
  world.Step(12);  // the panel manager makes one screen per frame, the HUD among them
  GamePanel* hud = GamePanel::Instance.Get();
  ASSERT_NE(hud, nullptr);
  MissionCheckMgr::Instance()->Init();
  control.StartGame();

  control.ReportEnd(3, 2);  // between rivals: counted, nothing else
  EXPECT_TRUE(control.groupList[3]->isDead);
  EXPECT_EQ(control.DeadCount(), 1);
  EXPECT_EQ(KillCount(), 0);
  EXPECT_EQ(hud->killCount, 0);
  EXPECT_TRUE(control.groupList[0]->isMove);

  control.ReportEnd(1, 0);  // one rival still in the match
  EXPECT_EQ(KillCount(), 1);
  EXPECT_EQ(hud->killCount, 1) << "the HUD counts the player's kills";
  EXPECT_TRUE(control.groupList[0]->isMove);

  control.ReportEnd(2, 0);  // the last one
  EXPECT_EQ(KillCount(), 2);
  for (DinasourGroup* group : Live(control.groupList)) EXPECT_FALSE(group->isMove);
  EXPECT_FALSE(CameraFollow::Instance()->isFollow);
  EXPECT_TRUE(world.log().Contains("ReportEnd 2"));
}

// The endings capture nothing, so each lambda converts to a plain function pointer. The names go
// only into the failure trace and may therefore contain spaces.
struct EndingCase {
  const char* name;
  void (*end)(GameControl&);
};

// Start listeners are called in the order they were added. A listener that is added to the end
// list while the start is being announced already hears the end of that same match, after the one
// registered earlier. All listeners stay registered across resets, so the same four entries must
// come back for each ending.
TEST_F(GameControlTest, ListenersHearEachMatchStartAndEndOnceInOrder) {
  const std::vector<EndingCase> endings = {
      {"time up", [](GameControl& c) { c.StopGame(); }},
      {"last rival eliminated by the player", [](GameControl& c) { c.ReportEnd(1, 0); }},
      {"player eliminated", [](GameControl& c) { c.ReportEnd(0, 1); }},
  };
  // Two herds leave a single rival, so its elimination by the player ends the match in one report.
  GameControl& control = LoadArena(1, 2);
  MissionCheckMgr::Instance()->Init();
  std::vector<std::string> heard;
  control.AddMatchStartListener([&] { heard.push_back("start a"); });
  control.AddMatchEndListener([&] { heard.push_back("end"); });
  bool added = false;
  control.AddMatchStartListener([&] {
    heard.push_back("start b");
    // The exchange returns the old value, so the end listener is added in the first match only.
    // Without it the second match would record the extra end line twice and the third match three
    // times.
    if (!std::exchange(added, true)) control.AddMatchEndListener([&] { heard.push_back("end added at start"); });
  });
  for (const EndingCase& ending : endings) {
    SCOPED_TRACE(ending.name);
    heard.clear();
    control.StartGame();
    ending.end(control);
    control.StopGame();  // the countdown after an ending changes nothing
    control.GameEndReset();
    // The comparison follows both the second stop and the reset, so a repeated announcement from
    // either one would show up as an extra entry.
    EXPECT_EQ(heard, (std::vector<std::string>{"start a", "start b", "end", "end added at start"}));
    // The reset removes the old steering at the end of this frame, so the next match starts
    // without leftovers.
    world.Step();
  }
}

TEST_F(GameControlTest, WhenThePlayerIsEliminatedTheCameraStopsAndTheRivalsGoOn) {
  GameControl& control = LoadArena(1, 3);
  MissionCheckMgr::Instance()->Init();
  control.StartGame();
  // Following must be on beforehand, or the later check for false would pass without anything
  // having changed.
  ASSERT_TRUE(CameraFollow::Instance()->isFollow);

  control.ReportEnd(0, 2);

  EXPECT_TRUE(control.groupList[0]->isDead);
  EXPECT_FALSE(CameraFollow::Instance()->isFollow);
  EXPECT_TRUE(control.groupList[1]->isMove);
  EXPECT_TRUE(control.groupList[2]->isMove);
  // The winner was rival 2, so the player's kill count stays at 0.
  EXPECT_EQ(KillCount(), 0);
}

// The player's herd wins the last rival's only body in the contact that also ends the match. The
// new body must end up stopped, although it joins during the same handling that freezes the herd.
TEST_F(GameControlTest, BodyWonInTheContactThatEndsTheMatchStandsWithItsFrozenHerd) {
  GameControl& control = LoadArena(1, 2);
  control.StartGame();
  DinasourGroup* player = control.groupList[0].Get();
  DinasourGroup* rival = control.groupList[1].Get();
  while (rival->GetGroupCount() > 1) rival->RemoveDinasour(rival->dinasourList.back().Get());
  // The rival has been cut down to its leader, so touching it eliminates the whole herd instead of
  // moving one follower.
  engine::Transform& lone = rival->leaderDinasour->transform();
  lone.SetPosition(player->leaderDinasour->transform().Position() + glm::vec3(1.5f, 0, 0));

  world.Step();  // the physics world delivers the contact

  // Two starting bodies plus the one won make three, and the newest body is the last in the list.
  ASSERT_EQ(player->GetGroupCount(), 3);
  EXPECT_FALSE(player->isMove);
  EXPECT_FALSE(player->dinasourList.back()->isMove);
  EXPECT_TRUE(rival->isDead);
}

// Having no rivals at the start must not be taken for having eliminated the last one, so the
// player is still moving a second later.
TEST_F(GameControlTest, MatchWithoutRivalsStartsAndRuns) {
  GameControl& control = LoadArena(1, 1);
  control.StartGame();
  world.StepSeconds(1);

  ASSERT_EQ(control.groupList.size(), 1u);
  EXPECT_TRUE(control.npcControlList.empty());
  EXPECT_TRUE(control.selfGroup->isMove);
}

}  // namespace
}  // namespace arena_test

namespace arena_test {
namespace {

// A herd container destroyed during a match (a scene tool, a script) leaves a gap the controller steps over.
TEST_F(GameControlTest, HerdDestroyedDuringTheMatchIsSteppedOver) {
  GameControl& control = LoadArena(1, 3);
  control.StartGame();
  world.StepSeconds(0.5);
  // The list keeps its slot while the reference in it now yields null, which is why the later
  // frames and StopGame must check each herd before using it.
  world.engine().DestroyImmediate(control.groupList[1]->gameObject());

  world.StepSeconds(0.5);
  control.StopGame();
  EXPECT_EQ(control.GetGroupByGroupId(1), nullptr);
  control.GameEndReset();
  world.Step();

  ASSERT_EQ(control.groupList.size(), 3u);
  for (DinasourGroup* group : Live(control.groupList)) EXPECT_FALSE(group->isMove);
  // The size check above also counts empty references. Only this one proves that the destroyed
  // herd's slot was filled again.
  EXPECT_EQ(Live(control.groupList).size(), 3u);
}

}  // namespace
}  // namespace arena_test

namespace arena_test {
namespace {

// What must stand still once the match controller has stopped or cleared a match.
struct StoppedCase {
  const char* name;
  void (*stop)(GameControl&, test::TestWorld&);
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay next to
// the struct.
void PrintTo(const StoppedCase& c, std::ostream* os) { *os << c.name; }

class StoppedMatchTest : public GameControlTest, public ::testing::WithParamInterface<StoppedCase> {};

// Both the routines and their effects are checked: a routine count of 0 shows that nothing is
// scheduled, and unchanged list sizes and headings show that nothing acted during the wait.
TEST_P(StoppedMatchTest, NoRivalDecidesAndNoWandererSpawnsOrMoves) {
  GameControl& control = LoadArena(1, 3);
  WanderDinasourGenerator* generator = WanderDinasourGenerator::Instance();
  control.StartGame();
  generator->StartGenerate();  // as the HUD's start button does
  world.StepSeconds(3);
  // Without at least one wanderer the loop over them would check nothing.
  ASSERT_FALSE(generator->dinasourList.empty());

  GetParam().stop(control, world);
  // The snapshot is taken after the stop, because the stop itself may change the wanderers and the
  // rivals. Only changes made later count as failures.
  const size_t wanderers = generator->dinasourList.size();
  std::vector<glm::vec3> headings;
  for (NpcControl* npc : Live(control.npcControlList)) headings.push_back(npc->moveDirection);
  world.StepSeconds(9);  // two spawn intervals, two decision intervals, one recycling check

  EXPECT_EQ(generator->RunningRoutineCount("IEGenerate"), 0);
  EXPECT_EQ(generator->RunningRoutineCount("IECheckAndRecycle"), 0);
  EXPECT_EQ(generator->dinasourList.size(), wanderers);
  for (WanderDiansour* w : Live(generator->dinasourList)) {
    EXPECT_FALSE(w->isMove);
    EXPECT_EQ(w->RunningRoutineCount("IEChangeAngle"), 0);
  }
  const std::vector<NpcControl*> npcs = Live(control.npcControlList);
  // The headings are matched to the rivals by index, so a different number of live rivals must end
  // the test before the loop reads past the vector.
  ASSERT_EQ(npcs.size(), headings.size());
  for (size_t i = 0; i < npcs.size(); ++i) {
    EXPECT_EQ(npcs[i]->RunningRoutineCount("IEChangeDirection"), 0) << i;
    EXPECT_EQ(npcs[i]->moveDirection, headings[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedMatchTest,
                         ::testing::Values(StoppedCase{"StopGame",
                                                       [](GameControl& c, test::TestWorld&) { c.StopGame(); }},
                                           StoppedCase{"GameEndReset",
                                                       [](GameControl& c, test::TestWorld& w) {
                                                         // The match is stopped and started again so that the
                                                         // reset meets running routines and has to end them
                                                         // on its own.
                                                         c.StopGame();
                                                         c.StartGame();  // running again when reset
                                                         w.Step();       // the new wanderer's first frame
                                                         c.GameEndReset();
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameControlTest, AnEliminatedRivalStopsDecidingAtOnce) {
  GameControl& control = LoadArena(1, 3);
  control.StartGame();
  NpcControl* npc = control.npcControlList[0].Get();
  // One running routine beforehand gives the final 0 its meaning. No step lies between, so
  // RecycleAll itself has to stop the routine, without waiting for a frame or for ReportEnd.
  ASSERT_EQ(npc->RunningRoutineCount("IEChangeDirection"), 1);

  control.groupList[1]->RecycleAll();

  EXPECT_EQ(npc->RunningRoutineCount("IEChangeDirection"), 0);
}

}  // namespace
}  // namespace arena_test
