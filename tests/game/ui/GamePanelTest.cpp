// The in-match HUD on the real scene: guide, countdown tips, ranking, edge markers, kills and ends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MatchScreensFixture.h"
#include "arena/DirectionInput.h"

namespace ui_test {
namespace {

TEST_F(MatchScreensTest, GuideShowsUntilTheStartTapThenTheCountdownRuns) {
  LoadMatch(3);
  EXPECT_TRUE(hud->guideGO->ActiveSelf());
  EXPECT_FALSE(hud->contentGO->ActiveSelf());
  EXPECT_EQ(TextOf(hud->downTimeTxt), "01:30");
  EXPECT_FALSE(control->MatchRunning());
  // back() on an empty list is undefined, so the test stops here if no event was sent.
  ASSERT_FALSE(host.events.empty());
  EXPECT_EQ(host.events.back(), (HostEvents::value_type{"Advertisement", "GamePanel"})) << "the HUD's banner";
  host.events.clear();

  TapStart();

  EXPECT_TRUE(control->MatchRunning());
  EXPECT_FALSE(hud->guideGO->ActiveSelf());
  EXPECT_TRUE(hud->contentGO->ActiveSelf());
  EXPECT_TRUE(hud->isDownTime);
  EXPECT_EQ(TextOf(hud->killCountTxt), "0");
  // Comparing the whole list also shows that the tap sends no second banner request.
  EXPECT_EQ(host.events, (HostEvents{{"GamePanelStartClick", ""}}));
}

TEST_F(MatchScreensTest, TheCountdownLastsNinetySecondsWithTickingTipsAtSixtyThirtyTenAndFive) {
  LoadMatch(2);
  // The tap is played by hand, so that the start time is read right after the frame that handles
  // the release.
  const glm::vec2 at = hud->startBtn->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  world.engine().input().PressTouch(0, at);
  world.Step();
  world.engine().input().ReleaseTouch(0);
  world.Step();  // the start tap
  ASSERT_TRUE(hud->isDownTime);
  const double tapped = world.engine().time().TimeSinceStart();
  EXPECT_EQ(TextOf(hud->downTimeTxt), "01:30");
  EXPECT_FALSE(hud->tipsTransform->gameObject().ActiveSelf()) << "no tip at 90";

  std::set<std::string> tips;
  std::set<int> secondsWithTip;
  std::set<int> secondsWithClick;
  int clicks = 0;
  double ended = 0.0;
  // At 60 frames a second this allows 100 seconds. The limit ends the loop if the countdown never
  // finishes; ended then stays 0 and the check below fails.
  for (int frame = 0; frame < 100 * 60 && ended == 0.0; ++frame) {
    world.Step();
    // insert reports true just for a text not seen before, so the second is noted on the frame a
    // tip first appears and not on the frames it stays visible.
    if (hud->tipsTransform->gameObject().ActiveSelf() && tips.insert(TextOf(hud->tipsTxt)).second) {
      secondsWithTip.insert(hud->curLeftSecond);
    }
    // A changed play count means that the sound started during this frame. Noting the second here
    // lets the test match sounds with tips.
    if (const int now = PlaysOf(world, "Click2"); now != clicks) {
      clicks = now;
      secondsWithClick.insert(hud->curLeftSecond);
    }
    if (end->gameObject().ActiveSelf()) ended = world.engine().time().TimeSinceStart();
  }
  // The tolerance of 0.05 is three frames at 60 frames a second.
  EXPECT_NEAR(ended - tapped, 90.0, 0.05) << "90 one-second waits from the tap to the result";
  EXPECT_EQ(tips, (std::set<std::string>{"剩余时间: 60S", "剩余时间: 30S", "剩余时间: 10S", "剩余时间: 5S"}));
  EXPECT_EQ(secondsWithTip, (std::set<int>{60, 30, 10, 5}));
  EXPECT_EQ(secondsWithClick, (std::set<int>{60, 30, 10, 5}));
  EXPECT_EQ(clicks, 4) << "one tick per tip";
  EXPECT_FALSE(hud->isDownTime);
  EXPECT_FALSE(control->MatchRunning()) << "the countdown stops the match";
  EXPECT_FALSE(hud->gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(hud->downTimeTxt), "00:01") << "the label is not updated at zero";
}

TEST_F(MatchScreensTest, RankingShowsTheTopThreeAndThePlayersOwnRowBelowThem) {
  LoadMatch(8);
  // Indexed by herd slot, with the player in slot 0. Four rivals have more than 3, which makes the
  // player fifth.
  const int sizes[8] = {3, 10, 9, 8, 7, 2, 1, 0};  // the player fifth
  for (int i = 0; i < 8; ++i) Herd(i).curMenberCount = sizes[i];
  // Called directly, because the HUD refreshes the ranking by itself just once in eleven frames.
  hud->UpdateRankInfo();

  for (int row = 0; row < 3; ++row) {
    GameRankItem& item = *hud->rankItemList[static_cast<size_t>(row)].Get();
    EXPECT_EQ(TextOf(item.rankTxt), std::to_string(row + 1));
    EXPECT_EQ(TextOf(item.countTxt), std::to_string(10 - row));
    EXPECT_EQ(TextOf(item.nickNameTxt), Herd(row + 1).nickName);
    EXPECT_FALSE(item.playerBG->ActiveSelf());
    // The icon follows the herd's slot and not the row: row 0 shows slot 1, hence "kl-1".
    EXPECT_EQ(item.dinasourImg->SpriteName(), "kl-" + std::to_string(row + 1));
  }
  // The fourth row is kept for the player and appears when the player is outside the top three.
  GameRankItem& own = *hud->rankItemList[3].Get();
  EXPECT_TRUE(own.gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(own.rankTxt), "5");
  EXPECT_EQ(TextOf(own.countTxt), "3");
  EXPECT_TRUE(own.playerBG->ActiveSelf());
  EXPECT_EQ(own.rankTxt->color, *engine::Color::FromHtml("#FFFFFF"));

  // The sizes become 9, 10, 4, 8, 7, 2, 1, 0. Slot 2 is lowered because it also had 9, and a tie
  // would leave the order of the two open.
  Herd(0).curMenberCount = 9;  // now second, sharing no size
  Herd(2).curMenberCount = 4;
  hud->UpdateRankInfo();
  EXPECT_FALSE(own.gameObject().ActiveSelf()) << "the player is in the top three";
  EXPECT_EQ(TextOf(hud->rankItemList[1]->nickNameTxt), Herd(0).nickName);
  EXPECT_TRUE(hud->rankItemList[1]->playerBG->ActiveSelf());
  EXPECT_EQ(hud->rankItemList[0]->countTxt->color, *engine::Color::FromHtml("#B6C07B"));
}

TEST_F(MatchScreensTest, MarkersShowRivalsSixtyUnitsAwayOrFartherAndNeverTheEliminated) {
  LoadMatch(4);
  const glm::vec3 p = Herd(0).leaderDinasour->transform().Position();
  // Exactly on the limit of 60, which still counts as far.
  Herd(1).leaderDinasour->transform().SetPosition(p + glm::vec3(60.0f, 0.0f, 0.0f));
  Herd(2).leaderDinasour->transform().SetPosition(p + glm::vec3(0.0f, 0.0f, 59.9f));
  // About 94.9 units away, to the left and slightly ahead.
  Herd(3).leaderDinasour->transform().SetPosition(p + glm::vec3(-90.0f, 0.0f, 30.0f));
  Herd(1).curMenberCount = 12;
  hud->UpdatePosItem();

  // Nine markers serve up to nine rivals. Marker k belongs to herd k + 1, since the player in slot
  // 0 has none.
  ASSERT_GE(hud->posItemList.size(), 9u);
  DinasourPosItem& atSixty = *hud->posItemList[0].Get();
  EXPECT_TRUE(atSixty.gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(atSixty.countTxt), "12");
  // A rival straight to the right lands on the middle of the right edge, 310 units from the
  // centre.
  EXPECT_EQ(atSixty.transform().LocalPosition(), glm::vec3(310.0f, 0.0f, 0.0f));
  // The arrow's up axis points back toward the centre: left.
  const glm::vec3 up = atSixty.dirImg->transform().LocalRotation() * glm::vec3(0.0f, 1.0f, 0.0f);
  EXPECT_NEAR(up.x, -1.0f, 1e-5f);
  EXPECT_FALSE(hud->posItemList[1]->gameObject().ActiveSelf()) << "59.9 units is near";
  EXPECT_TRUE(hud->posItemList[2]->gameObject().ActiveSelf());
  // The ray towards (-90, 30) meets the left edge at x = -310, so y = 310 * 30 / 90 = 103.33.
  EXPECT_NEAR(hud->posItemList[2]->transform().LocalPosition().y, 103.33f, 0.01f) << "the arena's z is up";
  for (size_t k = 3; k < hud->posItemList.size(); ++k) EXPECT_FALSE(hud->posItemList[k]->gameObject().ActiveSelf());

  // The herd hasn't moved, so the marker goes away because of the elimination alone.
  Herd(1).isDead = true;
  hud->UpdatePosItem();
  EXPECT_FALSE(atSixty.gameObject().ActiveSelf());
}

TEST_F(MatchScreensTest, RankingRowsOnlyTakeTheColoursOfTheTenHerdSlots) {
  LoadMatch(3);
  GameRankItem& row = *hud->rankItemList[0].Get();
  // Gives the row a known colour first, to show that the refused slots below leave it untouched.
  row.SetColor(1);
  const engine::Color slotOne = row.countTxt->color;
  // The nearest values outside 0 to 9, one on each side.
  for (int slot : {-1, 10}) {
    row.SetColor(slot);
    EXPECT_EQ(row.countTxt->color, slotOne) << slot;
    EXPECT_TRUE(world.log().Contains("no colour for herd slot " + std::to_string(slot))) << slot;
  }
}

TEST_F(MatchScreensTest, TheRankingRefreshesItselfEveryEleventhFrame) {
  LoadMatch(4);
  TapStart();
  const engine::Ref<engine::Text>& top = hud->rankItemList[0]->nickNameTxt;
  // Returns how many frames pass until the top row shows the name, or -1 if it doesn't within 30.
  auto framesUntilTheTopRowReads = [&](const std::string& name) {
    for (int frame = 1; frame <= 30; ++frame) {
      world.Step();
      if (TextOf(top) == name) return frame;
    }
    return -1;
  };
  // Changes a name but no size, so the order stays and the label can change in no other way than
  // by a refresh. The leader is found by the name its row shows at that moment.
  auto renameTheLeader = [&](const std::string& name) {
    for (const auto& herd : control->groupList) {
      if (herd && herd->nickName == TextOf(top)) herd->nickName = name;
    }
  };
  world.Step(11);  // the rows are filled once
  renameTheLeader("First");
  // The test doesn't know how far the frame counter has run, so the first refresh may come after 1
  // to 11 frames. It does fix the phase: the second wait begins right after a refresh and must
  // take exactly 11.
  const int first = framesUntilTheTopRowReads("First");
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 11);
  renameTheLeader("Second");
  EXPECT_EQ(framesUntilTheTopRowReads("Second"), 11);
}

TEST_F(MatchScreensTest, WithoutThePlayersHerdTheOwnLabelStaysWhereItIs) {
  LoadMatch(3);
  TapStart();
  const glm::vec3 before = hud->selfItemTransform->LocalPosition();
  // The HUD reads the player's herd while the match runs, so these frames must cope with a null
  // one and leave the label where it was.
  control->selfGroup = nullptr;
  world.Step(3);
  EXPECT_EQ(hud->selfItemTransform->LocalPosition(), before);
}

// A direction from the screen centre and the place where its marker belongs.
struct ItemPosCase {
  glm::vec3 dir;
  glm::vec3 expected;
};

class CalculateItemPosTest : public ::testing::TestWithParam<ItemPosCase> {};

TEST_P(CalculateItemPosTest, PlacesTheMarkerWhereTheRayLeavesTheRectangle) {
  const glm::vec3 at = GamePanel::CalculateItemPos(GetParam().dir);
  EXPECT_NEAR(at.x, GetParam().expected.x, 0.01f);
  EXPECT_NEAR(at.y, GetParam().expected.y, 0.01f);
  EXPECT_NEAR(at.z, GetParam().expected.z, 0.01f);
}

// The rectangle reaches 310 units sideways and 560 up and down. The larger component decides the
// scale: (1, 2) is scaled by 560 / 2 to (280, 560), and (-3, 1) by 310 / 3 to (-310, 103.33). (1,
// 1) is scaled to (560, 560) and then cut to x = 310. The zero direction has no edge to meet and
// gives the upper right corner.
INSTANTIATE_TEST_SUITE_P(Directions, CalculateItemPosTest,
                         ::testing::Values(ItemPosCase{{1, 0, 0}, {310, 0, 0}}, ItemPosCase{{1, 2, 0}, {280, 560, 0}},
                                           ItemPosCase{{-3, 1, 0}, {-310, 103.33f, 0}},
                                           ItemPosCase{{0, -1, 0}, {0, -560, 0}},
                                           // |x| = |y| scales by the height, and the clamp then cuts x.
                                           ItemPosCase{{1, 1, 0}, {310, 560, 0}},
                                           ItemPosCase{{-2, 2, 0}, {-310, 560, 0}},
                                           ItemPosCase{{0, 0, 0}, {310, 560, 0}}));

// Runs apart from the table above because it needs a world to read the log from.
TEST(CalculateItemPosLogTest, TheZeroDirectionIsLogged) {
  test::TestWorld world;
  GamePanel::CalculateItemPos(glm::vec3(0.0f));
  EXPECT_TRUE(world.log().Contains("CalculateItem"));
}

TEST_F(MatchScreensTest, PressOnTheStartButtonDoesNotSteerButADragOnTheArenaDoes) {
  LoadMatch(2);
  DirectionInput* steering = DirectionInput::Instance();
  ASSERT_NE(steering, nullptr);
  engine::Input& input = world.engine().input();
  const glm::vec2 at = hud->startBtn->gameObject().GetComponent<engine::RectTransform>()->ScreenRect().Center();

  // A finger that goes down on a button belongs to the UI until it is lifted, so moving it 120
  // pixels away must not begin to steer.
  input.PressTouch(0, at);
  world.Step();
  input.MoveTouch(0, at + glm::vec2(120.0f, 0.0f));
  world.Step();
  EXPECT_FALSE(steering->isTouching);
  EXPECT_EQ(steering->direction, glm::vec3(0.0f));
  input.ReleaseTouch(0);
  world.Step(2);
  // The tap still counts although the finger was moved before it was lifted.
  ASSERT_TRUE(control->MatchRunning()) << "the press was the start button's";

  input.PressTouch(0, at);  // the guide is gone: the same place is now arena
  world.Step();
  input.MoveTouch(0, at + glm::vec2(120.0f, 0.0f));
  world.Step();
  EXPECT_TRUE(steering->isTouching);
  // The 120 pixels become a direction of length one, so the distance dragged doesn't show in it.
  EXPECT_NEAR(steering->direction.x, 1.0f, 1e-5f);
  input.ReleaseTouch(0);
  world.Step(2);
}

TEST_F(MatchScreensTest, KillingARivalShowsTheTipAndCountsIt) {
  LoadMatch(3);
  TapStart();
  // Slot 2 is eliminated by slot 0, the player, which is why the kill counter goes up.
  control->ReportEnd(2, 0);
  world.Step();
  EXPECT_EQ(TextOf(hud->tipsTxt), "成功消灭一个对手\n" + Herd(2).nickName);
  EXPECT_TRUE(hud->tipsTransform->gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(hud->killCountTxt), "1");
  EXPECT_TRUE(hud->isDownTime) << "one rival is still in the match";
  EXPECT_FALSE(end->gameObject().ActiveSelf());

  control->ReportEnd(1, 0);  // the last rival
  // No frame runs after the last report: the countdown stops and the result opens inside the call.
  EXPECT_FALSE(hud->isDownTime);
  EXPECT_FALSE(control->MatchRunning());
  EXPECT_TRUE(end->gameObject().ActiveSelf());
  EXPECT_FALSE(hud->gameObject().ActiveSelf());
}

TEST_F(MatchScreensTest, ThePlayersEliminationOpensTheEliminationScreenNamingTheKiller) {
  LoadMatch(3);
  TapStart();
  // Noted before the report, because the reward is booked within it.
  const int before = PlayerData::Instance()->Score();
  control->ReportEnd(0, 2);
  EXPECT_FALSE(hud->isDownTime);
  EXPECT_TRUE(dead->gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(dead->killTxt), "你被玩家 " + Herd(2).nickName + " 除草");
  EXPECT_EQ(TextOf(dead->scoreTxt), "2");
  EXPECT_EQ(PlayerData::Instance()->Score(), before + 2);
}

}  // namespace
}  // namespace ui_test
