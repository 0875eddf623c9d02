/*
 * Finishes missions in the real main scene and checks which unlock popups follow. A finished
 * mission's id is given to MissionCheckMgr, CheckUnLock on the main panel brings up the popup, and
 * closing it leads to the next one or back to the main screen. The checks come after a frame has
 * run.
 */
#include <gtest/gtest.h>

#include "common/TestWorld.h"
#include "data/MissionCheckMgr.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "engine/assets/SceneManager.h"
#include "ui/MainPanel.h"
#include "ui/UIManager.h"
#include "ui/UnLockPanel.h"

namespace {

// The real main scene after start-up, at its main screen.
class UnLockPanelTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use screens and popup
  // without checking them. The check of the current panel shows that twelve frames were enough for
  // start-up.
  void SetUp() override {
    ASSERT_TRUE(world.engine().Get<::engine::SceneManager>().LoadScene("MainScene").Loaded());
    world.Step(12);
    screens = UIManager::Instance();
    ASSERT_EQ(screens->curUIPanelType, PanelType::MainPanel);
    popup = UnLockPanel::Instance.Get();
    ASSERT_NE(popup, nullptr);
  }
  // Goes through the button's own event, as a click would.
  void Close() {
    popup->closeBtn->onClick.Invoke();
    world.Step();
  }

  test::TestWorld world;
  UIManager* screens = nullptr;
  UnLockPanel* popup = nullptr;
};

TEST_F(UnLockPanelTest, TwoUnlocksAreShownOneAfterAnotherOldestFirst) {
  MissionCheckMgr::Instance()->AddFinishId(1);  // unlocks model 2
  MissionCheckMgr::Instance()->AddFinishId(3);  // unlocks model 4
  MainPanel::Instance->CheckUnLock();
  world.Step();
  ASSERT_EQ(screens->curUIPanelType, PanelType::UnLockPanel);
  EXPECT_EQ(popup->iconImg->SpriteName(), "Skin_Trex");
  EXPECT_TRUE(MainPanel::Instance->gameObject().ActiveSelf()) << "the main screen stays beneath the popup";

  Close();
  // The first close must bring up the second unlock instead of ending at the main screen, with the
  // same popup object active again and a new icon.
  ASSERT_EQ(screens->curUIPanelType, PanelType::UnLockPanel);
  EXPECT_TRUE(popup->gameObject().ActiveSelf());
  EXPECT_EQ(popup->iconImg->SpriteName(), "Skin_Tricera");

  Close();
  EXPECT_EQ(screens->curUIPanelType, PanelType::MainPanel);
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
  // Both showings are popped, so no second entry for the popup is left on the stack.
  EXPECT_EQ(screens->panelStack.size(), 1u);
}

TEST_F(UnLockPanelTest, NoFinishedMissionShowsNoPopup) {
  MainPanel::Instance->CheckUnLock();
  world.Step();
  EXPECT_EQ(screens->curUIPanelType, PanelType::MainPanel);
  EXPECT_FALSE(popup->gameObject().ActiveSelf());
}

}  // namespace
