/*
 * Exercises the skin screen over a headless arena: the tile grid, the action button for each state
 * of a model, the herd's preview, trials and the events sent to the host. MakePanel builds the
 * tiles from the model table, SelectSkin picks a tile and refreshes the buttons, and Press clicks
 * the button shown. The profile, the model table and the build settings are shared singletons, so
 * a test prepares them before the call that reads them. The model in use is kept in the profile,
 * while the herd may temporarily wear another one.
 */
#include <gtest/gtest.h>

#include "SkinScreenFixture.h"
#include "arena/CameraFollow.h"
#include "common/RecordingHost.h"
#include "engine/camera/Camera.h"
#include "engine/ui/RectTransform.h"
#include "services/AndroidManager.h"
#include "services/BuildSetting.h"

namespace {

using ui_test::SkinScreenFixture;

class SkinSelectPanelTest : public SkinScreenFixture {
 protected:
  // Model ids count from 1 and the list from 0, so model 4 is item 3. An id outside the list makes
  // at() throw.
  glm::vec2 TilePosition(int id) const {
    return panel->itemList.at(static_cast<size_t>(id - 1))->GetComponent<engine::RectTransform>()->AnchoredPosition();
  }
  void ExpectTileAt(int id, glm::vec2 expected) const {
    const glm::vec2 at = TilePosition(id);
    EXPECT_FLOAT_EQ(at.x, expected.x) << "model " << id;
    EXPECT_FLOAT_EQ(at.y, expected.y) << "model " << id;
  }
};

TEST_F(SkinSelectPanelTest, TilesOfTheFirstFourModelsFollowTheRaisedColumnGrid) {
  MakePanel();
  ASSERT_EQ(panel->itemList.size(), 10u);
  // Three columns stand 248 apart, each 41 higher than the one to its left, and rows are 212
  // apart. Model 3 is in column 2, row 0: x = -238 + 2 * 248 = 258, y = -180 + 2 * 41 = -98. Model
  // 4 starts the next row at y = -180 - 212 = -392.
  ExpectTileAt(1, {-238, -180});
  ExpectTileAt(2, {10, -139});
  ExpectTileAt(3, {258, -98});
  ExpectTileAt(4, {-238, -392});
  for (size_t i = 0; i < panel->itemList.size(); ++i) {
    SkinSelectPanelItem* tile = panel->itemList[i].Get();
    EXPECT_EQ(tile->id, static_cast<int>(i) + 1);
    EXPECT_EQ(tile->transform().Parent(), panel->itemContainer.Get());
    EXPECT_EQ(tile->skinImg->SpriteName(), ModelData::Instance()->GetSkinSpriteName(tile->id));
    ASSERT_NE(tile->skinImg->GetSprite(), nullptr);
    // The picture takes its sprite's own size, so it is not stretched to a common tile size.
    EXPECT_EQ(tile->skinImg->GetComponent<engine::RectTransform>()->Size(), tile->skinImg->GetSprite()->Size());
  }
  // Ten created and none idle: the tiles came from the pool and are all still in use.
  EXPECT_EQ(ItemPool().CreatedCount("SkinSelectPanelItem"), 10);
  EXPECT_EQ(ItemPool().IdleCount("SkinSelectPanelItem"), 0);
}

TEST_F(SkinSelectPanelTest, SevenModelsMakeThreeRowsWithTheSeventhAloneInTheFirstColumn) {
  // The table has to be replaced before MakePanel, which lays out the tiles from it.
  ASSERT_TRUE(ModelData::Instance()->ParseData(
      "id,Name,PrefabName,SkinSpriteName\n1,a,Dino_Raptor,Skin_Raptor\n2,b,Dino_Trex,Skin_Trex\n"
      "3,c,Dino_Stego,Skin_Stego\n4,d,Dino_Tricera,Skin_Tricera\n5,e,Dino_Bronto,Skin_Bronto\n"
      "6,f,Dino_Ankylo,Skin_Ankylo\n7,g,Dino_Ptera,Skin_Ptera\n"));
  MakePanel();
  ASSERT_EQ(panel->itemList.size(), 7u);
  // Model 7 has index 6, so row 6 / 3 = 2 and column 6 % 3 = 0, which gives x = -238 and y = -180
  // - 2 * 212 = -604.
  const glm::vec2 expected[] = {{-238, -180}, {10, -139},  {258, -98},  {-238, -392},
                                {10, -351},   {258, -310}, {-238, -604}};
  for (int id = 1; id <= 7; ++id) ExpectTileAt(id, expected[id - 1]);
  EXPECT_EQ(ItemPool().CreatedCount("SkinSelectPanelItem"), 7);
}

TEST_F(SkinSelectPanelTest, NoModelsMakeNoTiles) {
  // A table with just its header parses successfully and leaves no models.
  ASSERT_TRUE(ModelData::Instance()->ParseData("id,Name,PrefabName,SkinSpriteName\n"));
  MakePanel();
  EXPECT_TRUE(panel->itemList.empty());
  EXPECT_EQ(ItemPool().CreatedCount("SkinSelectPanelItem"), 0);
}

TEST_F(SkinSelectPanelTest, TheModelInUseShowsCurUseAndNoMission) {
  MakePanel();
  panel->SelectSkin(1);
  // ShownButton gives a child index, so the children of the button group must stand in the order
  // of the SkinInfoState values.
  EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::CurUse));
  EXPECT_EQ(panel->curSelectItem.Get(), panel->itemList[0].Get());
  EXPECT_TRUE(panel->itemList[0]->curSelectBoxGO->gameObject().ActiveSelf());
  EXPECT_TRUE(panel->itemList[0]->curUseMarkGO->gameObject().ActiveSelf());
  EXPECT_FALSE(panel->itemList[0]->lockLockMaskGO->gameObject().ActiveSelf());
  EXPECT_FALSE(panel->unLockTransform->gameObject().ActiveSelf());
  EXPECT_EQ(HerdModel(), 1);
}

TEST_F(SkinSelectPanelTest, ALockedModelShowsItsMissionAndIsNotPreviewed) {
  MakePanel();
  // The count is clamped to the mission's range before it is shown: 15 of 10 reads 10/10 with a
  // full bar, and -2 reads 0/10 with an empty one. Within the range the bar is count / goal, so 3
  // of 10 gives 0.3.
  for (const auto& [count, text, fraction] :
       {std::tuple{3, "3/10", 0.3f}, {0, "0/10", 0.0f}, {15, "10/10", 1.0f}, {-2, "0/10", 0.0f}}) {
    PlayerData::Instance()->GetMissionInfo().countList[0] = count;
    // Selecting the same model again must refresh the block, as the count changes on each pass.
    panel->SelectSkin(2);
    EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::Lock));
    EXPECT_TRUE(panel->unLockTransform->gameObject().ActiveSelf());
    EXPECT_EQ(panel->descTxt->text, "收集10只野生恐龙");
    EXPECT_EQ(panel->progressTxt->text, text) << count;
    EXPECT_FLOAT_EQ(panel->missionProgress->Value(), fraction) << count;
    EXPECT_TRUE(panel->itemList[1]->lockLockMaskGO->gameObject().ActiveSelf());
    EXPECT_FALSE(panel->itemList[0]->curSelectBoxGO->gameObject().ActiveSelf());
    // The herd keeps the model in use, because a locked one is not previewed.
    EXPECT_EQ(HerdModel(), 1);
  }
}

TEST_F(SkinSelectPanelTest, AFinishedMissionUnlocksItsModelInTheProfileAndItCanBeUsed) {
  MakePanel();
  // Mission 1 is the one tied to model 2, the same that is counted in countList[0].
  PlayerData::Instance()->SetMissionFinishState(1, true);
  panel->itemList[1]->itemBtn->onClick.Invoke();  // the tile's own button selects it
  EXPECT_EQ(Saved(2).state, SkinItemState::UnLock);
  EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::CanUse));
  EXPECT_FALSE(panel->itemList[1]->lockLockMaskGO->gameObject().ActiveSelf());
  EXPECT_EQ(HerdModel(), 2);  // previewed though not in use

  // Use is what writes the choice to the profile and moves the mark from tile 1 to tile 2; the
  // selection before it changed just the herd.
  Press(SkinInfoState::CanUse);
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 2);
  EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::CurUse));
  EXPECT_TRUE(panel->itemList[1]->curUseMarkGO->gameObject().ActiveSelf());
  EXPECT_FALSE(panel->itemList[0]->curUseMarkGO->gameObject().ActiveSelf());
}

TEST_F(SkinSelectPanelTest, ClosingAfterAPreviewRestoresTheModelInUse) {
  MakePanel();
  // Model 3 has to be unlocked first, or selecting it would leave the herd as it is and there
  // would be nothing to restore.
  Saved(3).state = SkinItemState::UnLock;
  panel->SelectSkin(3);
  ASSERT_EQ(HerdModel(), 3);
  panel->closeBtn->onClick.Invoke();
  EXPECT_EQ(HerdModel(), 1);
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 1);
}

TEST_F(SkinSelectPanelTest, TriedModelIsInUseForOneMatchThenLocksBackToModelOne) {
  MakePanel();
  panel->SelectSkin(3);
  panel->SkinTryAdCallback(false);  // whatever the video reported
  EXPECT_EQ(Saved(3).state, SkinItemState::Try);
  EXPECT_EQ(Saved(3).tryCount, 1);
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 3);
  EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::CurUse));
  EXPECT_EQ(HerdModel(), 3);

  // The single try goes from 1 to 0, so the model locks again, and as it was the one in use the
  // profile falls back to model 1.
  panel->UseTryCount();
  EXPECT_EQ(Saved(3).state, SkinItemState::Lock);
  EXPECT_EQ(Saved(3).tryCount, 0);
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 1);

  panel->UseTryCount();  // an owned model in use spends nothing
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 1);
  EXPECT_EQ(Saved(1).state, SkinItemState::UnLock);
  panel->SelectSkin(3);
  EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::Lock));
}

TEST_F(SkinSelectPanelTest, ATriedModelNotInUseKeepsItsCountAndShowsCanTry) {
  MakePanel();
  // The record is id, state and tries left. Model 1 stays in use, so the panel offers CanTry, not
  // CurUse.
  Saved(3) = {3, SkinItemState::Try, 2};
  panel->SelectSkin(3);
  EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::CanTry));
  EXPECT_EQ(panel->canTryCountTxt->text, "2");
  panel->UseTryCount();  // model 1 is in use
  EXPECT_EQ(Saved(3).tryCount, 2);

  Press(SkinInfoState::CanTry);
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 3);
  // Now model 3 is in use and pays for the match: 2 tries become 1, and with one left it stays on
  // trial.
  panel->UseTryCount();
  EXPECT_EQ(Saved(3).tryCount, 1);
  EXPECT_EQ(Saved(3).state, SkinItemState::Try);
}

TEST_F(SkinSelectPanelTest, TheTryButtonDoesNothingInABuildWithoutAds) {
  MakePanel();
  panel->SelectSkin(3);
  // The flag belongs to a shared singleton, so it is put back right after the press and before the
  // checks; left off, it would carry over into later tests of the same run.
  BuildSetting::Instance().IsAdVersion = false;
  Press(SkinInfoState::Lock);
  BuildSetting::Instance().IsAdVersion = true;
  EXPECT_EQ(Saved(3).state, SkinItemState::Lock);
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 1);
}

TEST_F(SkinSelectPanelTest, TheTryButtonWithAGrantedVideoPutsTheLockedModelOnTrial) {
  MakePanel();
  panel->SelectSkin(3);
  // With this flag up, the press alone takes the model from locked to on trial and in use, before
  // Press returns. It is lowered at once because the setting is shared.
  BuildSetting::Instance().IsAdCallbackSuccess = true;
  Press(SkinInfoState::Lock);
  BuildSetting::Instance().IsAdCallbackSuccess = false;
  EXPECT_EQ(Saved(3).state, SkinItemState::Try);
  EXPECT_EQ(Saved(3).tryCount, 1);
  EXPECT_EQ(PlayerData::Instance()->CurUseSkinId(), 3);
}

// Adds what the headless arena lacks for Show and Hide: a host that records events and a main
// camera with a CameraFollow whose mode can be read.
class SkinSelectPanelEventsTest : public SkinScreenFixture {
 protected:
  void SetUp() override {
    SkinScreenFixture::SetUp();
    // The engine owns the host, and this pointer just borrows it. It is installed before
    // AndroidManager's Init so that the bridge finds the recording host.
    host = static_cast<test::RecordingHost*>(
        &world.engine().Install<engine::HostActivity>(std::make_unique<test::RecordingHost>()));
    AndroidManager::Instance()->Init();
    engine::GameObject& obj = world.engine().CreateObject("Main Camera");
    obj.tag = "MainCamera";
    obj.AddComponent<engine::Camera>();
    follow = obj.AddComponent<CameraFollow>();
  }
  test::RecordingHost* host = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(SkinSelectPanelEventsTest, TheScreenHoldsTheCameraInSkinModeAndReportsEntryAndUse) {
  MakePanel();
  Saved(2).state = SkinItemState::UnLock;
  panel->Show();
  EXPECT_EQ(follow->cameraMode, CameraMode::Skin);
  // Show selects the model in use by itself; no SelectSkin has been called yet.
  EXPECT_EQ(panel->curSelectItem.Get(), panel->itemList[0].Get());
  EXPECT_EQ(ShownButton(), static_cast<int>(SkinInfoState::CurUse));
  panel->SelectSkin(2);
  Press(SkinInfoState::CanUse);
  // The whole list is compared, so order matters and an extra event fails too. Opening the screen
  // sends the first two; selecting and using model 2 add one more between them.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Advertisement", "SkinSelectPanel"}, {"SkinSelectEnter", ""}, {"SkinItemUseClick", "skinId-2"}};
  EXPECT_EQ(host->events, expected);
  // Hide has to hand the camera back to the game as well as switch the panel off.
  panel->Hide();
  EXPECT_EQ(follow->cameraMode, CameraMode::Game);
  EXPECT_FALSE(panel->gameObject().ActiveSelf());
}

}  // namespace
