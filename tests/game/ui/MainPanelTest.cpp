#include <gtest/gtest.h>

#include <string>

#include "arena/DinasourGroup.h"
#include "arena/PlayerControl.h"
#include "data/LevelScoreData.h"
#include "data/MissionCheckMgr.h"
#include "engine/core/Engine.h"
#include "game/ui/MainSceneWorld.h"
#include "services/CollectInfoEvent.h"
#include "ui/LoadingPanel.h"
#include "ui/MainPanel.h"

namespace {

using test::MainSceneWorld;

class MainPanelTest : public MainSceneWorld {
 protected:
  MainPanel& main() { return *MainPanel::Instance.Get(); }
  bool AddButtonShown() { return main().addBtnGO->gameObject().ActiveSelf(); }
  DinasourGroup& herd() { return *PlayerControl::Instance()->dinasourGrup.Get(); }
};

TEST_F(MainPanelTest, AFirstLaunchGetsTheDefaultNicknameAndTheMainScreenShowsIt) {
  StartUp();
  EXPECT_EQ(PlayerData::Instance()->NickName(), std::optional<std::string>("我的恐龙"));
  EXPECT_EQ(main().nickNameTxt->text, "我的恐龙");
}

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
  EXPECT_FLOAT_EQ(main().lvProgress->Value(), LevelScoreData::Instance()->GetUpgradePercent(1234) * 0.01f);
}

TEST_F(MainPanelTest, ASuccessfulBonusVideoAddsTenAndHidesTheButtonUntilAMatchStarts) {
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
  world.engine().SendMessage("AndroidManager", "AdsCallBack", "Fail");
  EXPECT_EQ(herd().GetGroupCount(), before);
  EXPECT_FALSE(PlayerControl::Instance()->isAddAdCount);
  EXPECT_TRUE(AddButtonShown());
}

TEST_F(MainPanelTest, ABuildWithoutAdsNeverShowsTheBonusButton) {
  BuildSetting::Instance().IsAdVersion = false;
  StartUp();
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

TEST_F(MainPanelTest, TheStartButtonAsksForTheHud) {
  StartUp();
  Tap(*main().startBtn.Get());
  EXPECT_TRUE(world.log().Contains("开始游戏"));
  EXPECT_TRUE(manager().curUIPanelType == PanelType::GamePanel || world.log().Contains("load fail GamePanel"))
      << "the HUD was asked for";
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
  EXPECT_EQ(MissionCheckMgr::Instance()->GetTopFinishId(), 5) << "the first call announced 3";
}

}  // namespace
