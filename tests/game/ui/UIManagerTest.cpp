/*
 * Runs the main scene's start-up and its panel stack frame by frame, and checks what is shown,
 * stacked, logged and saved. Start-up works through the panel list in UIPanelData, reports its
 * progress on the loading screen and then pushes the main panel. ShowPanel and HidePanel move the
 * top of the stack from there. The list and the resource sources are shared state read during
 * start-up, so a test that changes them does so before LoadMainScene. Two further tests cover the
 * list itself, without a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestFiles.h"
#include "engine/assets/FolderSource.h"
#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/ui/MainSceneWorld.h"
#include "game/ui/ScreenOutputs.h"
#include "ui/AtlasManager.h"
#include "ui/LoadingPanel.h"
#include "ui/MainPanel.h"

namespace {

using test::MainSceneWorld;

// Adds short ways to read the loading text and a panel's own active flag to the scene fixture.
class UIManagerTest : public MainSceneWorld {
 protected:
  std::string ProgressText() { return LoadingPanel::Instance->progressTxt->text; }
  bool Active(PanelType type) { return manager().GetPanel(type)->gameObject().ActiveSelf(); }
  /// Live objects of that name that are active in the scene.
  int ActiveObjectsNamed(const std::string& name) {
    // Slots that are null or hold a dead object are skipped. ActiveInHierarchy also leaves out an
    // object whose parent is inactive, so zero means that none of that name can be seen.
    int count = 0;
    for (const auto& obj : world.engine().Objects()) {
      if (obj && obj->IsAlive() && obj->name == name && obj->ActiveInHierarchy()) ++count;
    }
    return count;
  }
};

// With four panels, start-up takes five frames: the first still reads 0%, and each later one adds
// a quarter. The stack stays empty until 100%, when the loading screen goes and the main panel
// comes in the same frame.
TEST_F(UIManagerTest, FourListedPanelsRaiseThePercentageFrameByFrameAndTheMainScreenShowsAtHundred) {
  // Taken by reference, so the resize shortens the shared list that start-up reads, not a copy.
  auto& list = UIPanelData::Instance().MainSceneUIList;
  list.resize(4);
  LoadMainScene();
  engine::GameObject& loading = Object("LoadingPanel");
  EXPECT_TRUE(loading.ActiveSelf()) << "the loading screen shows at once";

  world.Step();  // the first panel is made in the first frame
  EXPECT_EQ(ProgressText(), "0%");
  for (const char* expected : {"25%", "50%", "75%"}) {
    world.Step();
    EXPECT_EQ(ProgressText(), expected);
    EXPECT_TRUE(manager().panelStack.empty()) << expected;
    EXPECT_TRUE(loading.ActiveSelf()) << expected;
  }
  world.Step();
  EXPECT_EQ(ProgressText(), "100%");
  EXPECT_FALSE(loading.ActiveSelf());
  ASSERT_EQ(manager().panelStack.size(), 1u);
  EXPECT_EQ(manager().panelStack.back()->selfPanelType, PanelType::MainPanel);
  EXPECT_EQ(manager().curUIPanelType, PanelType::MainPanel);
  EXPECT_EQ(manager().loadingPanelIndex, 4);
  EXPECT_EQ(manager().loadingPanelCount, 4);
  EXPECT_EQ(ui_test::PlaysOf(world, "Music"), 1) << "the music starts with the main screen";
}

TEST(UIPanelDataTest, EachListedPanelHasItsOwnLayerAndAnUnlistedOneNone) {
  UIPanelData data;
  data.MainSceneUIList = {{PanelType::MainPanel, PanelLayerType::UI},
                          {PanelType::SettingPanel, PanelLayerType::PopPanel}};
  EXPECT_EQ(data.GetPanelLayerType(PanelType::SettingPanel), PanelLayerType::PopPanel);
  EXPECT_EQ(data.GetPanelLayerType(PanelType::MainPanel), PanelLayerType::UI);
  EXPECT_EQ(data.GetPanelLayerType(PanelType::DeadPanel), PanelLayerType::NONE);
}

// Covers text that does not parse, a list of the wrong type and a root that is not an object.
// Parse must return false and leave the panel list empty for each.
TEST(UIPanelDataTest, ABadListIsRefusedWithALineNamingWhereAndAddsNoPanel) {
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"{\"MainSceneUIList\": [", "not valid JSON"},
      {"{\"MainSceneUIList\": 5}", "/MainSceneUIList: expected a list of panels"},
      {"[]", "/MainSceneUIList: expected a list of panels"},
  };
  for (const auto& c : cases) {
    // Each case gets its own world and log. The last two expect the same message, so in a shared
    // log the third could pass on the line written for the second.
    test::TestWorld world;
    UIPanelData data;
    EXPECT_FALSE(UIPanelData::Parse(c.text, data)) << c.text;
    EXPECT_TRUE(data.MainSceneUIList.empty()) << c.text;
    EXPECT_TRUE(world.log().Contains(c.logged)) << c.text;
  }
}

TEST_F(UIManagerTest, TheAtlasFindsItsSpritesAndNamesAMissingOne) {
  StartUp();
  AtlasManager& atlas = *AtlasManager::Instance();
  EXPECT_NE(atlas.GetSprite("kl-1"), nullptr);
  // Looks for the start of the message without a sprite name, so a complaint about any sprite
  // would show. It has to come before the failing lookup below, which writes that very text.
  EXPECT_FALSE(world.log().Contains("图集中没有"));
  EXPECT_EQ(atlas.GetSprite("kl-99"), nullptr);
  EXPECT_TRUE(world.log().Contains("图集中没有 kl-99 这个图片"));
}

// A panel made at start-up gets its parent and layer from its list entry, sits there with zero
// offsets at both corners, and stays inactive until it is shown.
TEST_F(UIManagerTest, ListedPanelsArePlacedInTheirLayerFilledInitialisedAndHidden) {
  StartUp();
  BasePanel* setting = manager().GetPanel(PanelType::SettingPanel);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->transform().Parent(), &Object("PopPanel").transform());
  EXPECT_EQ(setting->layerType, PanelLayerType::PopPanel);
  EXPECT_EQ(setting->selfPanelType, PanelType::SettingPanel);
  EXPECT_FALSE(setting->gameObject().ActiveSelf());
  auto* rect = setting->GetComponent<engine::RectTransform>();
  EXPECT_EQ(rect->OffsetMin(), glm::vec2(0.0f));
  EXPECT_EQ(rect->OffsetMax(), glm::vec2(0.0f));
  BasePanel* main = manager().GetPanel(PanelType::MainPanel);
  EXPECT_EQ(main->transform().Parent(), &Object("UI").transform());
  EXPECT_EQ(MainPanel::Instance.Get(), main) << "Init ran";
}

// The stack grows from Main to Main, Setting and then Main, Setting, Main. The same panel object
// is then in it twice, so popping the top one hides the object even though its lower entry stays.
// The second HidePanel uncovers that entry and shows the object again.
TEST_F(UIManagerTest, APopUpLeavesThePanelBeneathShownAndAFullScreenHidesIt) {
  StartUp();
  manager().ShowPanel(PanelType::SettingPanel);
  EXPECT_TRUE(Active(PanelType::MainPanel)) << "a popup does not hide the main screen";
  EXPECT_TRUE(Active(PanelType::SettingPanel));
  EXPECT_EQ(manager().curUIPanelType, PanelType::SettingPanel);

  manager().ShowPanel(PanelType::MainPanel);  // a full screen over the popup: pushed a second time
  EXPECT_FALSE(Active(PanelType::SettingPanel));
  EXPECT_EQ(manager().panelStack.size(), 3u);

  manager().HidePanel();
  EXPECT_FALSE(Active(PanelType::MainPanel)) << "the popped panel hides, though it is also lower down";
  EXPECT_TRUE(Active(PanelType::SettingPanel)) << "uncovered";
  EXPECT_EQ(manager().curUIPanelType, PanelType::SettingPanel);
  // Both values change while the main panel is inactive, so its labels can be right at the end
  // only if they are brought up to date by then.
  PlayerData::Instance()->SetScore(4321);  // a match was booked while the main screen was covered
  PlayerData::Instance()->SetHightCount(77);
  manager().HidePanel();
  EXPECT_FALSE(Active(PanelType::SettingPanel));
  EXPECT_TRUE(Active(PanelType::MainPanel));
  EXPECT_EQ(manager().curUIPanelType, PanelType::MainPanel);
  MainPanel& main = *MainPanel::Instance.Get();
  EXPECT_EQ(main.lvProTxt->text, "分数:4321") << "the uncovered panel's Show ran again";
  EXPECT_EQ(main.hightestCountTxt->text, "77");
}

// Rounding would give 100%, 67% and 1% for the first three fractions, where truncation gives 99%,
// 66% and 0%. Values outside 0 to 1 are clamped first: 1.5 reads 100% and -0.5 reads 0%.
TEST_F(UIManagerTest, TheLoadingPercentageIsTruncatedNotRounded) {
  LoadMainScene();
  struct Case {
    float fraction;
    const char* shown;
  };
  for (const Case& c : {Case{0.999f, "99%"}, Case{2.0f / 3.0f, "66%"}, Case{0.009f, "0%"}, Case{1.0f, "100%"},
                        Case{1.5f, "100%"}, Case{-0.5f, "0%"}}) {
    LoadingPanel::Instance->SetProgress(c.fraction);
    EXPECT_EQ(ProgressText(), c.shown) << c.fraction;
  }
}

// The last panel is never popped, so the player can't end up with an empty screen.
TEST_F(UIManagerTest, HidingWithOnlyTheMainScreenOnTheStackChangesNothing) {
  StartUp();
  // A text that Show would overwrite; finding it unchanged afterwards proves that Show did not
  // run.
  MainPanel::Instance->nickNameTxt->text = "marker";
  manager().HidePanel();
  ASSERT_EQ(manager().panelStack.size(), 1u);
  EXPECT_TRUE(Active(PanelType::MainPanel));
  EXPECT_EQ(MainPanel::Instance->nickNameTxt->text, "marker") << "its Show did not run again";
}

TEST_F(UIManagerTest, AMissingTemplateIsLoggedSkippedAndTriedAgainOnShow) {
  // None has no template to load. It stands first, so start-up has to get past the failure to
  // reach the main panel.
  UIPanelData::Instance().MainSceneUIList = {{PanelType::None, PanelLayerType::UI},
                                             {PanelType::MainPanel, PanelLayerType::UI}};
  LoadMainScene();
  // Two entries take three frames, reading 0%, 50% and 100%. The failed entry counts towards the
  // percentage too, or loading would never finish.
  world.Step(3);
  EXPECT_EQ(world.log().Count("load fail None"), 1);
  EXPECT_EQ(ProgressText(), "100%");
  EXPECT_EQ(manager().panelDict.count(PanelType::None), 0u);
  ASSERT_EQ(manager().panelStack.size(), 1u) << "start-up went on to the main screen";

  // The failed type was not entered in panelDict, so showing it tries the load again and logs a
  // second line. Nothing may be pushed, and the main panel must not be hidden for a panel that
  // never came.
  manager().ShowPanel(PanelType::None);
  EXPECT_EQ(world.log().Count("load fail None"), 2);
  EXPECT_EQ(manager().panelStack.size(), 1u);
  EXPECT_TRUE(Active(PanelType::MainPanel));
}

// Here the template loads but what it makes can't be used as a panel, so besides the log line the
// object already made has to be dealt with.
TEST_F(UIManagerTest, ATemplateWithoutAPanelComponentIsLoggedAndLeavesNothingActive) {
  const std::filesystem::path front = world.dataDir() / "front";
  std::filesystem::create_directories(front / "UI/Panel");
  test::WriteRaw(front / "UI/Panel/SettingPanel.json",
                 R"({"name": "SettingPanel", "components": [{"type": "RectTransform"}]})");
  // The new source is asked before those already there, so its SettingPanel.json, which has only a
  // RectTransform, replaces the real template for this test.
  world.engine().Get<engine::Resources>().AddSourceInFront(std::make_unique<engine::FolderSource>(front, "Front/"));
  UIPanelData::Instance().MainSceneUIList = {{PanelType::SettingPanel, PanelLayerType::PopPanel},
                                             {PanelType::MainPanel, PanelLayerType::UI}};
  LoadMainScene();
  world.Step(3);
  EXPECT_EQ(world.log().Count("load fail SettingPanel"), 1);
  EXPECT_EQ(manager().panelDict.count(PanelType::SettingPanel), 0u);
  EXPECT_EQ(ActiveObjectsNamed("SettingPanel"), 0) << "start-up left the object it made";
  ASSERT_EQ(manager().panelStack.size(), 1u);

  manager().ShowPanel(PanelType::SettingPanel);  // made again on demand, refused again
  // Gives a removal that waits for the end of the frame the chance to happen before objects are
  // counted.
  world.Step();
  EXPECT_EQ(world.log().Count("load fail SettingPanel"), 2);
  EXPECT_EQ(ActiveObjectsNamed("SettingPanel"), 0) << "the on-demand try left the object it made";
  EXPECT_EQ(manager().panelStack.size(), 1u);
  EXPECT_TRUE(Active(PanelType::MainPanel));
}

TEST_F(UIManagerTest, PauseAndQuitSaveProfileAndSettingsAndResumeDoesNot) {
  StartUp();
  const std::filesystem::path profile = world.dataDir() / "PlayerData";
  const std::filesystem::path settings = world.dataDir() / "SettingJsonData";
  struct Case {
    const char* name;
    void (*send)(engine::Engine&);
    bool saves;
  };
  // Resume runs first, when neither pause nor quit has yet written anything in this test. The
  // lambdas capture nothing, so they convert to the plain function pointer in Case.
  const std::vector<Case> cases = {
      {"resume", [](engine::Engine& e) { e.NotifyApplicationPause(false); }, false},
      {"pause", [](engine::Engine& e) { e.NotifyApplicationPause(true); }, true},
      {"quit", [](engine::Engine& e) { e.NotifyApplicationQuit(); }, true},
  };
  int score = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new score and volume, 101 with 0.101 for resume, then 102 and 103, so a
    // value saved by an earlier case can't pass for this one.
    PlayerData::Instance()->SetScore(++score);
    SettingData::Instance()->settingData.soundVol = static_cast<float>(score) / 1000.0f;
    c.send(world.engine());
    // Read back from the files, as the next start would.
    EXPECT_EQ(PlayerData().Score() == score, c.saves);
    // Compared exactly, so the float must come back from the file without losing a digit that
    // matters.
    EXPECT_EQ(SettingData().settingData.soundVol == static_cast<float>(score) / 1000.0f, c.saves);
  }
  EXPECT_TRUE(std::filesystem::exists(profile));
  EXPECT_TRUE(std::filesystem::exists(settings));
}

}  // namespace
