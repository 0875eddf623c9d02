// Screens that explain themselves: what the unlock popup, the trial badges, the skin button, the
// elimination screen, the guide and the HUD's own icons tell the player.
#include <gtest/gtest.h>

#include <string>

#include "MatchScreensFixture.h"
#include "data/MissionCheckMgr.h"
#include "engine/ui/Image.h"
#include "game/ui/MainSceneWorld.h"
#include "ui/HerdColors.h"
#include "ui/MainPanel.h"
#include "ui/SkinSelectPanel.h"
#include "ui/UiInspector.h"
#include "ui/UnLockPanel.h"

namespace {

using test::MainSceneWorld;

/// The texts the player sees on a screen, from the inspector.
std::vector<std::string> TextsShown(engine::Engine& engine, const std::string& root) {
  // The prefix test is on plain characters of the widget path: it keeps the widget at root and the
  // ones below it, so a caption elsewhere on the canvas cannot satisfy a check meant for one
  // screen.
  std::vector<std::string> texts;
  for (const WidgetRecord& w : InspectUi(engine)) {
    if (w.kind == "Text" && w.path.starts_with(root)) texts.push_back(w.text);
  }
  return texts;
}

// The words must equal a whole label, line breaks included; a label that merely contains them does
// not count.
bool Shows(const std::vector<std::string>& texts, const std::string& words) {
  return std::find(texts.begin(), texts.end(), words) != texts.end();
}

// Saved returns a reference into the live profile, so a test edits the stored skin in place. The
// id must have a record, as the pointer is dereferenced at once.
class ScreenCaptionsTest : public MainSceneWorld {
 protected:
  SkinItemInfoParam& Saved(int id) { return *PlayerData::Instance()->GetSkinInfoById(id); }
};

TEST_F(ScreenCaptionsTest, TheUnlockPopupNamesTheSkinAndTheMissionThatUnlockedIt) {
  StartUp();
  // The finished id has to be queued before CheckUnLock, which raises the popup from it.
  MissionCheckMgr::Instance()->AddFinishId(3);  // "抢夺高手" unlocks model 4, 三角龙
  MainPanel::Instance->CheckUnLock();
  world.Step();
  ASSERT_EQ(manager().curUIPanelType, PanelType::UnLockPanel);
  const auto texts = TextsShown(world.engine(), "Canvas/PopPanel/UnLockPanel");
  EXPECT_TRUE(Shows(texts, "三角龙"));
  EXPECT_TRUE(Shows(texts, "完成任务「抢夺高手」\n抢夺50只其他兽群的恐龙"));
  EXPECT_EQ(UnLockPanel::Instance->iconImg->SpriteName(), "Skin_Tricera");
}

TEST_F(ScreenCaptionsTest, ATriedSkinCarriesItsBadgeOnItsTileAndOnTheMainScreensSkinButtonWhichShowsIt) {
  StartUp();
  MainPanel& main = *MainPanel::Instance.Get();
  EXPECT_EQ(main.skinIconImg->SpriteName(), "Skin_Raptor");
  EXPECT_FALSE(main.tryBadgeGO->ActiveSelf());

  // The trial is written to the profile before the skin screen opens, so that both the tiles there
  // and the main screen on return are drawn from it.
  Saved(3).state = SkinItemState::Try;
  Saved(3).tryCount = 1;
  PlayerData::Instance()->SetCurUseSkinId(3);
  Tap(*main.skinBtn.Get());
  SkinSelectPanel& skins = *SkinSelectPanel::Instance.Get();
  // Comparing with tile->id == 3 checks both directions in one loop: tile 3 must carry the badge
  // and the others must not.
  for (const auto& tile : skins.itemList) {
    EXPECT_EQ(tile->tryBadgeGO->gameObject().ActiveSelf(), tile->id == 3) << "tile " << tile->id;
  }
  Tap(*skins.closeBtn.Get());
  ASSERT_EQ(manager().curUIPanelType, PanelType::MainPanel);
  EXPECT_EQ(main.skinIconImg->SpriteName(), "Skin_Stego") << "the skin in use";
  EXPECT_TRUE(main.tryBadgeGO->ActiveSelf());

  // Writing the state does not touch the widgets. Opening a popup and hiding it brings the main
  // screen back to the front, and by then the badge must be gone, while the icon stays because
  // model 3 is still in use.
  Saved(3).state = SkinItemState::UnLock;  // its mission finished meanwhile
  manager().ShowPanel(PanelType::SettingPanel);
  manager().HidePanel();
  EXPECT_FALSE(main.tryBadgeGO->ActiveSelf());
  EXPECT_EQ(main.skinIconImg->SpriteName(), "Skin_Stego");
}

TEST_F(ScreenCaptionsTest, TheTapToBeginOverlaySaysWhatToDo) {
  StartUp();
  Tap(*MainPanel::Instance->startBtn.Get());
  const auto texts = TextsShown(world.engine(), "Canvas/UI/GamePanel/Guide");
  EXPECT_TRUE(Shows(texts, "点击屏幕开始"));
  EXPECT_TRUE(Shows(texts, "按住拖动，带领恐龙群\n吃掉比你小的兽群"));
}

}  // namespace

namespace ui_test {
namespace {

TEST_F(MatchScreensTest, TheEliminationScreensNumberIsCaptionedAsTheScore) {
  LoadMatch(3);
  TapStart();
  // The 2 passed here is the number the card must show with its caption.
  control->ReportEnd(0, 2);
  const auto texts = TextsShown(world.engine(), "Canvas/Dialog/DeadPanel/Card");
  EXPECT_TRUE(Shows(texts, "本局得分"));
  EXPECT_TRUE(Shows(texts, "2"));
}

TEST_F(MatchScreensTest, MarkersAreTintedInTheirHerdsColourAndThePlayersRowShowsTheSkinInUse) {
  LoadMatch(4);
  TapStart();
  // The rivals are set 100, 200 and 300 units along x from the player's leader. UpdatePosItem is
  // then called directly, with no frame in between in which the herds could move.
  const glm::vec3 p = Herd(0).leaderDinasour->transform().Position();
  for (int k = 1; k < 4; ++k) {
    Herd(k).leaderDinasour->transform().SetPosition(p + glm::vec3(100.0f * static_cast<float>(k), 0.0f, 0.0f));
  }
  hud->UpdatePosItem();
  const auto colors = MakeHerdColors();
  // The marker list has no entry for the player, so herd k has marker k - 1. The colour goes by
  // groupId, not by k.
  for (int k = 1; k < 4; ++k) {
    const DinasourPosItem& marker = *hud->posItemList[static_cast<size_t>(k - 1)].Get();
    EXPECT_EQ(marker.dirImg->color, colors[static_cast<size_t>(Herd(k).groupId)]) << "marker " << k;
  }

  Herd(0).ChangeModel(5);
  Herd(0).curMenberCount = 1000;  // first
  hud->UpdateRankInfo();
  const std::string skin = ModelData::Instance()->GetSkinSpriteName(5);
  EXPECT_EQ(hud->rankItemList[0]->dinasourImg->SpriteName(), skin);
  EXPECT_EQ(hud->rankItemList[1]->dinasourImg->SpriteName(), "kl-" + std::to_string(Herd(1).groupId))
      << "a rival's row keeps its slot icon";
  // With no members the player drops from row 0 to row 3 of four. Rows belong to ranks, not herds,
  // so row 0 must give up the skin picture once a rival takes it.
  Herd(0).curMenberCount = 0;  // last: the player's own row
  hud->UpdateRankInfo();
  EXPECT_EQ(hud->rankItemList[3]->dinasourImg->SpriteName(), skin);
  EXPECT_NE(hud->rankItemList[0]->dinasourImg->SpriteName(), skin);
}

}  // namespace
}  // namespace ui_test
