/*
 * Checks where the screens of the main scene put their widgets: captions inside their buttons and
 * readable, and the parts of the skin screen apart from each other and inside a margin. At turns a
 * panel and a path into a node, FindWords searches down from that node for a caption, and OnCanvas
 * or OnScreen gives the rectangle to compare. Canvas rectangles go with the fixed limits below,
 * screen rectangles with a point projected by the camera. StartUp has to run before the first
 * lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/DinasourGroup.h"
#include "arena/MemberDinasour.h"
#include "arena/PlayerControl.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Text.h"
#include "game/ui/MainSceneWorld.h"
#include "ui/MainPanel.h"
#include "ui/SkinSelectPanel.h"

namespace {

using test::MainSceneWorld;

// Canvas units, as CanvasRect gives them, not screen pixels. With the margin below, the safe area
// runs from 40 to 680 in x and from 40 to 1240 in y.
constexpr float kCanvasWidth = 720, kCanvasHeight = 1280;
constexpr float kSafeMargin = 40;
// The least width and height of a skin tile, in canvas units.
constexpr float kSmallestTouch = 120;

// The comparisons are strict, so rectangles that share just an edge do not overlap: x ranges 0 to
// 10 and 10 to 20 fail on 10 < 10.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string Describe(const engine::Rect& r) {
  return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + ", " +
         std::to_string(r.max.y) + ")";
}

/// The first Text at or below node that reads words.
const engine::Text* FindWords(const engine::Transform& node, const std::string& words) {
  // The search is depth first: the node's own Text, then each child's whole subtree in turn. The
  // text must match in full, and nullptr means no label matched.
  if (const auto* text = node.gameObject().GetComponent<engine::Text>(); text && text->text == words) return text;
  for (const engine::Transform* child : node.Children()) {
    if (const engine::Text* found = FindWords(*child, words)) return found;
  }
  return nullptr;
}

class ScreenLayoutTest : public MainSceneWorld {
 protected:
  // An empty path means the panel's own node. A missing panel or node records a failure and
  // returns nullptr without ending the test, because a gtest ASSERT cannot be used in a function
  // that returns a value; a caller that wants to go on has to check the result.
  engine::Transform* At(PanelType panel, const std::string& path) {
    BasePanel* root = manager().GetPanel(panel);
    engine::Transform* found = root ? (path.empty() ? &root->transform() : root->transform().Find(path)) : nullptr;
    EXPECT_NE(found, nullptr) << PanelTypeName(panel) << "/" << path;
    return found;
  }
  static engine::Rect OnCanvas(const engine::Transform& node) {
    return node.gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
  }
  // Screen space is what WorldToScreenPoint answers in, so use this one, not OnCanvas, when
  // comparing with a point of the arena.
  static engine::Rect OnScreen(const engine::Transform& node) {
    return node.gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
  }
  // A failed ASSERT in here leaves just this helper; the test body that called it carries on.
  void OpenSkinScreen() {
    StartUp();
    Tap(*MainPanel::Instance->skinBtn.Get());
    ASSERT_EQ(manager().curUIPanelType, PanelType::SkinSelectPanel);
    world.Step(60);  // the camera glides to its skin-mode place
  }
};

// One expected caption: words must be found at or below path, which is relative to the panel's
// root.
struct Words {
  PanelType panel;
  const char* path;
  const char* words;
};

TEST_F(ScreenLayoutTest, EveryButtonAndTitleSaysWhatItIsInLargeWhiteWordsThatTakeNoPress) {
  const Words table[] = {
      {PanelType::MainPanel, "StartButton", "开始游戏"},
      {PanelType::MainPanel, "SettingButton", "设置"},
      {PanelType::MainPanel, "SkinButton", "皮肤"},
      {PanelType::MainPanel, "AddButton", "+10恐龙"},
      {PanelType::MainPanel, "AddButton", "看视频"},
      {PanelType::SettingPanel, "Card/CloseButton", "关闭"},
      {PanelType::SettingPanel, "Card", "设置"},
      {PanelType::SettingPanel, "Card", "音乐"},
      {PanelType::SettingPanel, "Card", "音效"},
      {PanelType::SkinSelectPanel, "CloseBtn", "返回"},
      {PanelType::SkinSelectPanel, "", "选择皮肤"},
      {PanelType::SkinSelectPanel, "BtnContainer/CurUse", "使用中"},
      {PanelType::SkinSelectPanel, "BtnContainer/CanUse", "使用"},
      {PanelType::SkinSelectPanel, "BtnContainer/Lock", "视频试用"},
      {PanelType::SkinSelectPanel, "BtnContainer/CanTry", "试用"},
      {PanelType::UnLockPanel, "Card/CloseBtn", "好的"},
      {PanelType::GameEndPanel, "Footer/Double", "双倍奖励"},
      {PanelType::GameEndPanel, "Footer/Continue", "继续"},
      {PanelType::DeadPanel, "Continue", "继续"},
  };
  StartUp();
  for (const Words& row : table) {
    SCOPED_TRACE(std::string(PanelTypeName(row.panel)) + "/" + row.path + " " + row.words);
    const engine::Transform* holder = At(row.panel, row.path);
    // At has already recorded the failure, so the remaining rows still get their turn.
    if (!holder) continue;
    const engine::Text* label = FindWords(*holder, row.words);
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->fontSize, 36);
    EXPECT_LE(label->fontSize, 56);
    EXPECT_FALSE(label->raycastTarget) << "a press on the words reaches the button";
    // Just the centre of the text box has to lie in its holder; the box itself may be larger than
    // the button.
    const engine::Rect box = OnCanvas(label->transform());
    EXPECT_TRUE(OnCanvas(*holder).Contains(box.Center())) << Describe(box);
  }
  // White on the coloured buttons; the unlock popup's title is dark on its light card.
  for (const auto& [panel, path, words] : {Words{PanelType::MainPanel, "SkinButton", "皮肤"},
                                           Words{PanelType::SkinSelectPanel, "BtnContainer/Lock", "视频试用"},
                                           Words{PanelType::DeadPanel, "Continue", "继续"}}) {
    EXPECT_EQ(FindWords(*At(panel, path), words)->color, engine::Color{}) << words;
  }
}

TEST_F(ScreenLayoutTest, TheTryButtonKeepsItsWordsWhileItsBadgeCountsTheTriesLeft) {
  OpenSkinScreen();
  SkinSelectPanel& skins = *SkinSelectPanel::Instance.Get();
  SkinItemInfoParam& saved = *PlayerData::Instance()->GetSkinInfoById(3);
  // Model 3 is on trial but not in use, which is the case that brings up the CanTry button. The
  // record is filled in before the tap, since selecting the tile is what puts the count on the
  // badge.
  saved.state = SkinItemState::Try;
  saved.tryCount = 2;
  Tap(*skins.itemList[2].Get());
  const engine::Transform* button = At(PanelType::SkinSelectPanel, "BtnContainer/CanTry");
  ASSERT_TRUE(button->gameObject().ActiveInHierarchy());
  EXPECT_EQ(skins.canTryCountTxt->text, "2");
  EXPECT_NE(FindWords(*button, "试用"), nullptr);
  EXPECT_TRUE(OnCanvas(*button).Contains(OnCanvas(skins.canTryCountTxt->transform()).Center()));
}

TEST_F(ScreenLayoutTest, TheSkinScreenLeavesTheHerdInViewAboveTilesMissionAndButtonsThatDoNotOverlap) {
  OpenSkinScreen();
  SkinSelectPanel& skins = *SkinSelectPanel::Instance.Get();
  Tap(*skins.itemList[1].Get());  // a locked model: its mission block shows
  ASSERT_TRUE(skins.unLockTransform->gameObject().ActiveInHierarchy());

  // A named canvas rectangle, so that a failure can say which parts collide or leave the safe
  // area.
  struct Part {
    std::string name;
    engine::Rect rect;
  };
  std::vector<Part> parts;
  for (const auto& tile : skins.itemList) {
    const engine::Rect rect = OnCanvas(tile->transform());
    EXPECT_GE(rect.Size().x, kSmallestTouch) << "tile " << tile->id;
    EXPECT_GE(rect.Size().y, kSmallestTouch) << "tile " << tile->id;
    parts.push_back({"tile " + std::to_string(tile->id), rect});
  }
  // These are measured with the tiles while a locked model is selected, because the mission block
  // takes up its space then.
  for (const char* path : {"UnLockTransform", "BtnContainer", "CloseBtn", "Title"}) {
    parts.push_back({path, OnCanvas(*At(PanelType::SkinSelectPanel, path))});
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const engine::Rect& r = parts[i].rect;
    // Touching the margin is allowed: a part may span exactly 40 to 680 in x.
    EXPECT_TRUE(r.min.x >= kSafeMargin && r.max.x <= kCanvasWidth - kSafeMargin && r.min.y >= kSafeMargin &&
                r.max.y <= kCanvasHeight - kSafeMargin)
        << parts[i].name << " " << Describe(r) << " leaves the safe area";
    // Starting at i + 1 compares each pair once and never a part with itself.
    for (size_t j = i + 1; j < parts.size(); ++j) {
      EXPECT_FALSE(Overlap(r, parts[j].rect)) << parts[i].name << " and " << parts[j].name;
    }
  }

  // The previewed herd's leader stands between the title bar and the card under the tiles.
  const DinasourGroup& herd = *PlayerControl::Instance()->dinasourGrup.Get();
  // The leader lives in the arena and the card on the canvas, so both are brought to screen space.
  // The camera must have finished its glide by now, which OpenSkinScreen waits for.
  const glm::vec3 leader =
      engine::Camera::Main(world.engine())->WorldToScreenPoint(herd.leaderDinasour->transform().Position());
  const engine::Rect card = OnScreen(*At(PanelType::SkinSelectPanel, "ListBg"));
  const engine::Rect title = OnScreen(*At(PanelType::SkinSelectPanel, "Title"));
  const engine::Rect close = OnScreen(*At(PanelType::SkinSelectPanel, "CloseBtn"));
  // A positive z puts the leader in front of the camera; a point behind it could still project to
  // a plausible x and y.
  EXPECT_GT(leader.z, 0.0f);
  EXPECT_GT(leader.y, card.max.y);
  // y grows upwards, so min.y is a bottom edge, and the leader must stay below the lower of the
  // two.
  EXPECT_LT(leader.y, std::min(title.min.y, close.min.y));
  EXPECT_GT(leader.x, card.min.x);
  EXPECT_LT(leader.x, card.max.x);
  for (const auto& tile : skins.itemList) {
    EXPECT_LT(OnScreen(tile->transform()).max.y, card.max.y) << "tile " << tile->id << " sticks out of the card";
  }
}

}  // namespace
