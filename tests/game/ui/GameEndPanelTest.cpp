// The result and elimination screens: scores by position, medals, the doubling video, the saved
// profile, and one ended try per match end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchScreensFixture.h"
#include "services/BuildSetting.h"

namespace ui_test {
namespace {

// Brings a match to its end with chosen herd sizes, then reads the result screen, the profile and
// the host's events. Expected values are differences from the figures noted just before the end,
// so they don't depend on what the profile held earlier.
class GameEndPanelTest : public MatchScreensTest {
 protected:
  /// Sizes by herd slot (the player's first) and the slots already eliminated.
  void EndWith(const std::vector<int>& sizes, const std::vector<int>& deadSlots = {}) {
    LoadMatch(static_cast<int>(sizes.size()));
    // Counts ended tries in the fixture in place of what the link did before.
    MatchEndLinks::useTryCount() = [this] { ++tries; };
    TapStart();
    // Sizes and eliminations are written after the start tap, and no frame runs between here and
    // EndDownTime, so the running match can't change them before they are ranked.
    for (size_t i = 0; i < sizes.size(); ++i) Herd(static_cast<int>(i)).curMenberCount = sizes[i];
    for (int slot : deadSlots) Herd(slot).isDead = true;
    scoreBefore = PlayerData::Instance()->Score();
    gamesBefore = Progress(kGameTimesMission);
    failsBefore = Progress(kGameFailMission);
    // Drops the events of loading and starting, so the tests see just those of the match end.
    host.events.clear();
    // Ends the match directly instead of playing through the ninety seconds.
    hud->EndDownTime();
  }

  static int Progress(int missionId) { return PlayerData::Instance()->GetMissionFinishCount(missionId); }
  // Rows of the shipped mission table.
  static constexpr int kScoreMission = 2;
  static constexpr int kGameTimesMission = 5;
  static constexpr int kGameFailMission = 6;

  // at() throws for a row that doesn't exist, where plain indexing would read past the list.
  GameEndItem& Row(int i) { return *end->itemList.at(static_cast<size_t>(i)).Get(); }

  int tries = 0;
  int scoreBefore = 0;
  int gamesBefore = 0;
  int failsBefore = 0;
};

TEST_F(GameEndPanelTest, EightHerdsWithThePlayerFifthScoreByPosition) {
  // Sorted: 10 9 8 7 | player 5 | dead 4 | 3 | dead 2.
  EndWith({5, 10, 9, 8, 7, 4, 3, 2}, {5, 7});
  // Rows 8 and 9 are read further down to see that unused rows are hidden.
  ASSERT_GE(end->itemList.size(), 10u);
  // The first four places earn 20, 10, 5 and 2. Below them a surviving herd earns 2 and an
  // eliminated one 1: row 5 (size 4, slot 5) gets 1, while row 6, smaller but alive, gets 2.
  const std::vector<std::string> scores{"20", "10", "5", "2", "2", "1", "2", "1"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(Row(i).gameObject().ActiveSelf());
    EXPECT_EQ(TextOf(Row(i).scoreTxt), scores[static_cast<size_t>(i)]) << "row " << i;
  }
  EXPECT_FALSE(Row(8).gameObject().ActiveSelf());
  EXPECT_FALSE(Row(9).gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(end->scoreTxt), "2");
  // The player's size 5 puts slot 0 in row 4, which is worth 2.
  EXPECT_EQ(PlayerData::Instance()->Score(), scoreBefore + 2);
  EXPECT_EQ(TextOf(Row(4).nickNameTxt), Herd(0).nickName);
  EXPECT_TRUE(Row(4).rankTxt->gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(Row(4).rankTxt), "5th");
  EXPECT_TRUE(Row(5).deadImg->gameObject().ActiveSelf()) << "eliminated below fourth: the mark";
  EXPECT_FALSE(Row(5).rankTxt->gameObject().ActiveSelf());
  EXPECT_EQ(Row(0).bgImg->SpriteName(), "bg-js-1");
  EXPECT_EQ(Row(1).bgImg->SpriteName(), "bg-js-di");
  // A lower bound, since the profile may already hold a larger best size than this match's 5.
  EXPECT_EQ(PlayerData::Instance()->HightCount() >= 5, true);
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(Progress(kGameTimesMission), gamesBefore + 1) << "a played game";
  EXPECT_EQ(Progress(kGameFailMission), failsBefore) << "not a failure";
  // This mission follows the total score and not the gain of one match, unlike the game counter
  // above, which goes up by one.
  EXPECT_EQ(Progress(kScoreMission), PlayerData::Instance()->Score()) << "the new total";
  EXPECT_EQ(AnalyticsNames(host), std::vector<std::string>{"GameEnd"});
}

TEST_F(GameEndPanelTest, AHerdForEveryRowFillsThemAllWithoutComplaint) {
  EndWith({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
  ASSERT_EQ(end->itemList.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Row(i).gameObject().ActiveSelf()) << "row " << i;
  // The warning about too few rows must not appear when ten herds meet ten rows.
  EXPECT_FALSE(world.log().Contains("rows for"));
}

TEST_F(GameEndPanelTest, ABuildWithoutAdsOffersNoDoublingVideo) {
  BuildSetting::Instance().IsAdVersion = false;
  EndWith({12, 3, 2});
  // The settings object is shared, so the flag goes back at once. The button keeps the state it
  // was given while EndWith filled the screen.
  BuildSetting::Instance().IsAdVersion = true;
  EXPECT_FALSE(end->doubleBtnGO->ActiveSelf());
}

TEST_F(GameEndPanelTest, AHerdEliminatedInThirdPlaceShowsTheMedal) {
  // Sorted by size this is 10, 9, 8 and the player's 2. Slot 3 with size 8 is eliminated but
  // third, so the medal wins over the elimination mark and the place still pays 5.
  EndWith({2, 10, 9, 8}, {3});
  EXPECT_TRUE(Row(2).rankImg->gameObject().ActiveSelf());
  EXPECT_EQ(Row(2).rankImg->SpriteName(), "3rd");
  EXPECT_FALSE(Row(2).deadImg->gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(Row(2).scoreTxt), "5");
}

TEST_F(GameEndPanelTest, TheBookedRewardIsOnDiskAndTheBestSizeComesFromThePlayersHerd) {
  // A low best size lets the 6 of this match replace it. The rival's 10 is larger, so a best size
  // taken from the wrong herd would show.
  PlayerData::Instance()->SetHightCount(3);
  EndWith({6, 10});
  const PlayerData saved;  // read back from the save file
  // Second of two herds earns 10.
  EXPECT_EQ(saved.Score(), scoreBefore + 10);
  EXPECT_EQ(saved.HightCount(), 6);
}

TEST_F(GameEndPanelTest, TheDoublingVideoAddsTheMatchScoreAgainAndContinues) {
  // With this flag the video is granted without a reply from the host.
  BuildSetting::Instance().IsAdCallbackSuccess = true;
  EndWith({12, 3, 2});
  ASSERT_TRUE(end->doubleBtnGO->ActiveSelf());
  Tap(*end->doubleBtnGO.Get());
  BuildSetting::Instance().IsAdCallbackSuccess = false;
  // The player leads with 12 and has already been paid 20; the video pays the same 20 again.
  EXPECT_EQ(PlayerData::Instance()->Score(), scoreBefore + 40);
  EXPECT_FALSE(end->gameObject().ActiveSelf()) << "a granted video continues";
  EXPECT_EQ(PlayerData().Score(), scoreBefore + 40) << "saved after the video";
}

TEST_F(GameEndPanelTest, AFailedOrSkippedDoublingVideoGivesNothingAndKeepsTheResultOpen) {
  BuildSetting::Instance().IsAdCallbackSuccess = false;
  EndWith({12, 3, 2});
  const int booked = scoreBefore + 20;
  ASSERT_EQ(PlayerData::Instance()->Score(), booked);
  // Each turn taps the same button again, so a refusal must also leave the button usable. The
  // lower-case "success" is a refusal too.
  for (const char* reply : {"Fail", "Skipped", "success"}) {
    Tap(*end->doubleBtnGO.Get());
    world.engine().SendMessage("AndroidManager", "AdsCallBack", reply);
    world.Step();
    EXPECT_EQ(PlayerData::Instance()->Score(), booked) << reply;
    EXPECT_TRUE(end->gameObject().ActiveSelf()) << reply;
    EXPECT_EQ(ui->curUIPanelType, PanelType::GameEndPanel) << reply;
  }
  Tap(*end->doubleBtnGO.Get());  // watched to the end at last
  world.engine().SendMessage("AndroidManager", "AdsCallBack", "Success");
  // Together with the reward booked at the match end this makes 40, and the three refusals added
  // nothing.
  EXPECT_EQ(PlayerData::Instance()->Score(), booked + 20);
  EXPECT_FALSE(end->gameObject().ActiveSelf());
}

TEST_F(GameEndPanelTest, AVideoAnswerAfterTheSceneWasReloadedReachesNoFreedScreen) {
  BuildSetting::Instance().IsAdCallbackSuccess = false;
  EndWith({12, 3, 2});
  // Leaves a request waiting in the bridge, with a callback that belongs to this result screen.
  Tap(*end->doubleBtnGO.Get());
  const int booked = PlayerData::Instance()->Score();
  // Loading the scene again destroys that screen but keeps the persistent bridge and its waiting
  // callback, which must then do nothing when called.
  ASSERT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
  world.Step(12);
  ASSERT_TRUE(world.engine().SendMessage("AndroidManager", "AdsCallBack", "Success")) << "the bridge outlives scenes";
  world.Step();
  EXPECT_EQ(PlayerData::Instance()->Score(), booked) << "the screen that asked is gone";
}

TEST_F(GameEndPanelTest, ContinueResetsTheMatchAndAsksForUnlocks) {
  int unlockChecks = 0;
  EndWith({4, 3});
  MatchEndLinks::checkUnLock() = [&unlockChecks] { ++unlockChecks; };  // after the main screen set its own
  Tap(end->continueBtn->gameObject());
  EXPECT_FALSE(end->gameObject().ActiveSelf());
  EXPECT_EQ(unlockChecks, 1);
  // The try was ended with the match, so Continue must not end another.
  EXPECT_EQ(tries, 1);
  EXPECT_FALSE(control->MatchRunning());
}

TEST_F(GameEndPanelTest, TheEliminationScreenSavesItsRewardEndsOneTryAndItsContinueResets) {
  LoadMatch(3);
  MatchEndLinks::useTryCount() = [this] { ++tries; };
  TapStart();
  const int before = PlayerData::Instance()->Score();
  const int games = Progress(kGameTimesMission);
  const int fails = Progress(kGameFailMission);
  host.events.clear();
  // The first number is the eliminated slot and the second the slot that did it, so here rival 1
  // eliminates the player. The screen opens within this call, and no frame has to pass.
  control->ReportEnd(0, 1);
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(Progress(kGameFailMission), fails + 1);
  EXPECT_EQ(Progress(kGameTimesMission), games) << "an elimination is not a played game";
  EXPECT_EQ(AnalyticsNames(host), std::vector<std::string>{"DeadEnd"});
  EXPECT_EQ(PlayerData().Score(), before + 2) << "read back from the save file";
  ASSERT_TRUE(dead->gameObject().ActiveSelf());
  int unlockChecks = 0;
  // Set after the match end, so the count covers the Continue tap alone.
  MatchEndLinks::checkUnLock() = [&unlockChecks] { ++unlockChecks; };
  Tap(dead->continueBtn->gameObject());
  EXPECT_FALSE(dead->gameObject().ActiveSelf());
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(unlockChecks, 1);
  EXPECT_FALSE(Herd(0).isDead) << "the next match has the player's herd again";
}

TEST_F(GameEndPanelTest, RowsSlideInAfterTheTitle) {
  EndWith({4, 3, 2});
  // Rows start 700 units to the left, out of view.
  EXPECT_FLOAT_EQ(Row(0).transform().LocalPosition().x, -700.0f);
  // Long enough for the title and all three rows to arrive, even if they set off one after
  // another.
  world.StepSeconds(1.6);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Row(i).transform().LocalPosition().x, 0.0f, 1e-3f) << "row " << i;
  EXPECT_NEAR(end->titleTransform->LocalPosition().x, -167.0f, 1e-3f);
}

}  // namespace
}  // namespace ui_test
