/*
 * Starts the real main scene, touches the main screen's buttons and checks what follows in the
 * widgets, the panel stack, the herd, the log and the recorded host calls. Settings, profile
 * values and the recording host go in before StartUp, because start-up already reads or reports
 * through them. After StartUp the main screen is the only entry on the panel stack, so a stack of
 * two means that a button opened something over it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/DinasourGroup.h"
#include "arena/PlayerControl.h"
#include "data/LevelScoreData.h"
#include "data/MissionCheckMgr.h"
#include "engine/core/Engine.h"
#include "game/ui/MainSceneWorld.h"
#include "game/ui/ScreenOutputs.h"
#include "services/CollectInfoEvent.h"
#include "ui/LoadingPanel.h"
#include "ui/MainPanel.h"

namespace {

using test::MainSceneWorld;

// The accessors fetch the current instance on each call and dereference it without a check, so the
// tests use them only after StartUp has loaded the scene.
class MainPanelTest : public MainSceneWorld {
 protected:
  MainPanel& main() { return *MainPanel::Instance.Get(); }
  bool AddButtonShown() { return main().addBtnGO->gameObject().ActiveSelf(); }
  DinasourGroup& herd() { return *PlayerControl::Instance()->dinasourGrup.Get(); }
  bool Active(PanelType type) { return manager().GetPanel(type)->gameObject().ActiveSelf(); }
};

// The default must reach the profile as well as the label: NickName() is an optional, and after
// start-up it has to hold a value.
TEST_F(MainPanelTest, AFirstLaunchGetsTheDefaultNicknameAndTheMainScreenShowsIt) {
  StartUp();
  EXPECT_EQ(PlayerData::Instance()->NickName(), std::optional<std::string>("我的恐龙"));
  EXPECT_EQ(main().nickNameTxt->text, "我的恐龙");
}

// The default belongs only to a profile without a stored nickname; what was stored before start-up
// must survive it.
TEST_F(MainPanelTest, AStoredEmptyNicknameStaysEmpty) {
  PlayerData::Instance()->SetNickName("");
  StartUp();
  EXPECT_EQ(PlayerData::Instance()->NickName(), std::optional<std::string>(""));
  EXPECT_EQ(main().nickNameTxt->text, "");
}

TEST_F(MainPanelTest, ShowWritesTheProfilesFigures) {
  PlayerData::Instance()->SetScore(1234);
  PlayerData::Instance()->SetHightCount(57);
  StartUp();
  EXPECT_EQ(main().hightestCountTxt->text, "57");
  EXPECT_EQ(main().lvProTxt->text, "分数:1234");
  EXPECT_EQ(main().lvNameTxt->text, LevelScoreData::Instance()->CalculatePLvlAndStarByScore(1234));
  // GetUpgradePercent counts in hundredths while the bar takes a fraction, so 25 percent would be
  // 0.25. Name and progress are computed by the same LevelScoreData, so this checks the wiring,
  // not the level table.
  EXPECT_FLOAT_EQ(main().lvProgress->Value(), LevelScoreData::Instance()->GetUpgradePercent(1234) * 0.01f);
}

TEST_F(MainPanelTest, ASuccessfulBonusVideoAddsTenAndHidesTheButtonUntilAMatchStarts) {
  // With this set, the tap alone brings the reward; no AdsCallBack message has to be sent.
  BuildSetting::Instance().IsAdCallbackSuccess = true;
  StartUp();
  ASSERT_TRUE(AddButtonShown()) << "a fresh herd in a build with ads";
  const int before = herd().GetGroupCount();
  Tap(*main().addBtnGO.Get());
  EXPECT_EQ(herd().GetGroupCount(), before + 10);
  EXPECT_TRUE(PlayerControl::Instance()->isAddAdCount);
  EXPECT_FALSE(AddButtonShown());

  Tap(*main().settingBtn.Get());  // a popup over the main screen opens and closes
  EXPECT_EQ(manager().curUIPanelType, PanelType::SettingPanel);
  // Closing the popup brings the main screen back to the top, which must not offer the bonus again
  // while isAddAdCount is set.
  manager().HidePanel();
  EXPECT_FALSE(AddButtonShown()) << "the bonus is taken for this match";

  Tap(*main().startBtn.Get());
  EXPECT_TRUE(world.log().Contains("开始游戏"));
  EXPECT_FALSE(PlayerControl::Instance()->isAddAdCount);
}

TEST_F(MainPanelTest, AFailedBonusVideoChangesNothing) {
  BuildSetting::Instance().IsAdCallbackSuccess = false;
  StartUp();
  const int before = herd().GetGroupCount();
  Tap(*main().addBtnGO.Get());
  // The video's outcome arrives as a message to AndroidManager. After a failure the count, the
  // flag and the button stay as they were, so the player can try again.
  world.engine().SendMessage("AndroidManager", "AdsCallBack", "Fail");
  EXPECT_EQ(herd().GetGroupCount(), before);
  EXPECT_FALSE(PlayerControl::Instance()->isAddAdCount);
  EXPECT_TRUE(AddButtonShown());
}

TEST_F(MainPanelTest, ABuildWithoutAdsNeverShowsTheBonusButton) {
  BuildSetting::Instance().IsAdVersion = false;
  StartUp();
  // The flag is clear, so the button is hidden because of the build and not because a bonus was
  // already taken.
  EXPECT_FALSE(PlayerControl::Instance()->isAddAdCount) << "a fresh herd";
  EXPECT_FALSE(AddButtonShown());
  manager().ShowPanel(PanelType::SettingPanel);
  manager().HidePanel();
  EXPECT_FALSE(AddButtonShown());
}

TEST_F(MainPanelTest, TheSettingsButtonOpensTheSettingsPopup) {
  StartUp();
  Tap(*main().settingBtn.Get());
  EXPECT_TRUE(world.log().Contains("SettingOnClick"));
  ASSERT_EQ(manager().panelStack.size(), 2u);
  EXPECT_EQ(manager().curUIPanelType, PanelType::SettingPanel);
  EXPECT_TRUE(main().gameObject().ActiveSelf()) << "the popup leaves the main screen shown";
}

TEST_F(MainPanelTest, TheStartButtonShowsTheHudOverTheMainScreenAndReportsIt) {
  // Installed before StartUp, or the LoadingEnd event sent during start-up would be missed.
  test::RecordingHost& host = ui_test::InstallRecordingHost(world);
  StartUp();
  EXPECT_EQ(ui_test::AnalyticsNames(host), std::vector<std::string>{"LoadingEnd"});
  Tap(*main().startBtn.Get());
  EXPECT_TRUE(world.log().Contains("开始游戏"));
  EXPECT_FALSE(world.log().Contains("load fail"));
  EXPECT_EQ(manager().curUIPanelType, PanelType::GamePanel);
  ASSERT_EQ(manager().panelStack.size(), 2u);
  EXPECT_TRUE(Active(PanelType::GamePanel));
  EXPECT_FALSE(main().gameObject().ActiveSelf()) << "the HUD is a full screen";
  EXPECT_EQ(ui_test::AnalyticsNames(host), (std::vector<std::string>{"LoadingEnd", "MainPanelStartClick"}));
  EXPECT_EQ(ui_test::PlaysOf(world, "GameStart"), 1);
}

TEST_F(MainPanelTest, TheSideButtonsClickAndTheStartButtonDoesNot) {
  BuildSetting::Instance().IsAdCallbackSuccess = true;
  StartUp();
  struct Case {
    const char* name;
    engine::Component* button;
    int clicks;
  };
  // Any panel a case opened is closed before the next tap, so the touch meets the main screen.
  for (const Case& c : {Case{"add", main().addBtnGO.Get(), 1}, Case{"settings", main().settingBtn.Get(), 1},
                        Case{"skins", main().skinBtn.Get(), 1}, Case{"start", main().startBtn.Get(), 0}}) {
    SCOPED_TRACE(c.name);
    while (manager().panelStack.size() > 1) manager().HidePanel();
    // Plays add up over the cases, so each one is measured against its own starting count.
    const int before = ui_test::PlaysOf(world, "Click2");
    Tap(*c.button);
    EXPECT_EQ(ui_test::PlaysOf(world, "Click2") - before, c.clicks);
  }
}

// The popup itself belongs to the unlock screen; here: one queued mission per call, oldest first,
// none when the queue is empty.
TEST_F(MainPanelTest, CheckUnLockTakesOneFinishedMissionPerCallOldestFirst) {
  StartUp();
  main().CheckUnLock();
  EXPECT_EQ(manager().panelStack.size(), 1u) << "no finished mission shows nothing";
  MissionCheckMgr::Instance()->AddFinishId(3);
  MissionCheckMgr::Instance()->AddFinishId(5);
  main().CheckUnLock();
  // Taking the newest first would leave 3 on top, and emptying the queue in one call would not
  // leave 5.
  EXPECT_EQ(MissionCheckMgr::Instance()->GetTopFinishId(), 5) << "the first call announced 3";
}

}  // namespace
