/*
 * Checks that a ScreenPilot can work the skin selection screen of the real main scene: choose a
 * tile, press the action button and close the screen. The fixture loads the scene and opens the
 * screen, so a test body starts with it showing. The tests then compare the pilot's answers with
 * the panel's own state and the player data.
 */
#include <gtest/gtest.h>

#include "common/TestWorld.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "dinoherd/ScreenPilot.h"
#include "engine/assets/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "ui/SkinSelectPanel.h"
#include "ui/UIManager.h"

namespace {

// The real main scene with its screens created; the skin screen is opened as its main screen button would.
class ScreenPilotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.engine().Get<::engine::SceneManager>().LoadScene("MainScene").Loaded());
    world.Step(12);
    UIManager& screens = *UIManager::Instance();
    ASSERT_EQ(pilot.Shown(), PanelType::MainPanel);
    screens.ShowPanel(PanelType::SkinSelectPanel);
    world.Step();
    ASSERT_EQ(pilot.Shown(), PanelType::SkinSelectPanel);
    skins = SkinSelectPanel::Instance.Get();
  }

  test::TestWorld world;
  dinoherd::ScreenPilot pilot{world.engine(), 1};
  SkinSelectPanel* skins = nullptr;
};

TEST_F(ScreenPilotTest, EveryTileOfTheSkinScreenSelectsItsModelWhenTapped) {
  ASSERT_EQ(skins->itemList.size(), 10u);
  // Walks from the last tile to the first, checking the selection after each tap, so a tap landing
  // on a neighbour fails at that tile.
  for (auto it = skins->itemList.rbegin(); it != skins->itemList.rend(); ++it) {
    ASSERT_TRUE(pilot.Tap(*(*it)->GetComponent<engine::RectTransform>()));
    EXPECT_EQ(skins->curSelectItem.Get(), it->Get());
  }
}

TEST_F(ScreenPilotTest, TheActionButtonAndTheCloseButtonTakeTaps) {
  // Unlocked before the tile is tapped; itemList[1] is the tile of skin id 2.
  PlayerData::Instance()->GetSkinInfoById(2)->state = SkinItemState::UnLock;
  ASSERT_TRUE(pilot.Tap(*skins->itemList[1]->GetComponent<engine::RectTransform>()));
  EXPECT_TRUE(pilot.TapIn(PanelType::SkinSelectPanel, "BtnContainer/CanUse"));
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 2);
  EXPECT_FALSE(pilot.TapIn(PanelType::SkinSelectPanel, "BtnContainer/CanUse")) << "hidden once in use";
  EXPECT_TRUE(pilot.TapIn(PanelType::SkinSelectPanel, "CloseBtn"));
  EXPECT_NE(pilot.Shown(), PanelType::SkinSelectPanel);
  EXPECT_FALSE(skins->gameObject().ActiveSelf());
}

TEST_F(ScreenPilotTest, ATourOfTheSkinScreenEndsWithTheScreenClosed) {
  for (int tour = 0; tour < 5; ++tour) {
    // SetUp has opened the screen for tour 0; each tour closes it, so later ones must reopen it.
    if (tour > 0) UIManager::Instance()->ShowPanel(PanelType::SkinSelectPanel);
    pilot.TourSkinScreen();
    EXPECT_NE(pilot.Shown(), PanelType::SkinSelectPanel) << "tour " << tour;
  }
}

}  // namespace
