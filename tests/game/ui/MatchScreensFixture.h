#pragma once
// The real main scene in a test world, its screens created, and pointer presses at widgets' places.
#include <gtest/gtest.h>

#include <string>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "common/TestWorld.h"
#include "data/AINameData.h"
#include "data/MissionData.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ScreenOutputs.h"
#include "ui/DeadPanel.h"
#include "ui/GameEndPanel.h"
#include "ui/GamePanel.h"
#include "ui/MatchEndLinks.h"
#include "ui/UIManager.h"

namespace ui_test {

class MatchScreensTest : public ::testing::Test {
 protected:
  MatchScreensTest() : host(InstallRecordingHost(world)) {}

  /// The scene with groupCount herds, every screen created and the HUD shown in its guide state.
  void LoadMatch(int groupCount) {
    ASSERT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
    control = GameControl::Instance();
    ASSERT_NE(control, nullptr);
    control->groupCount = groupCount;
    world.Step(12);  // one screen per frame
    ui = UIManager::Find();
    ASSERT_NE(ui, nullptr);
    hud = GamePanel::Instance.Get();
    end = dynamic_cast<GameEndPanel*>(ui->GetPanel(PanelType::GameEndPanel));
    dead = DeadPanel::Instance.Get();
    ASSERT_TRUE(hud && end && dead);
    ui->ShowPanel(PanelType::GamePanel);  // what the main screen's start does
    world.Step();
  }

  /// A press and release at the middle of a widget, by pointer events.
  void Tap(const engine::GameObject& widget) {
    const glm::vec2 at = widget.GetComponent<engine::RectTransform>()->ScreenRect().Center();
    world.engine().input().PressTouch(0, at);
    world.Step();
    world.engine().input().ReleaseTouch(0);
    world.Step();
    world.Step();  // the touch is gone
  }

  void TapStart() { Tap(hud->startBtn->gameObject()); }

  DinasourGroup& Herd(int index) { return *control->groupList.at(static_cast<size_t>(index)).Get(); }

  static std::string TextOf(const engine::Ref<engine::Text>& label) { return label ? label->text : "<none>"; }

  test::TestWorld world;
  test::RecordingHost& host;
  GameControl* control = nullptr;
  UIManager* ui = nullptr;
  GamePanel* hud = nullptr;
  GameEndPanel* end = nullptr;
  DeadPanel* dead = nullptr;
};

}  // namespace ui_test
