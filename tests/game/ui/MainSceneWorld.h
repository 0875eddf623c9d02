#pragma once
// The real main scene in a headless world, driven by frames; buttons are pressed by touches at
// their screen positions.
#include <gtest/gtest.h>

#include <string>

#include "common/TestWorld.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "services/BuildSetting.h"
#include "ui/UIManager.h"
#include "ui/UIPanelData.h"

namespace test {

class MainSceneWorld : public testing::Test {
 protected:
  // One frame creates one listed panel; the frame after the last shows the main screen.
  static constexpr int kStartUpFrames = 8;

  void LoadMainScene() { ASSERT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("MainScene").Loaded()); }
  void StartUp() {
    LoadMainScene();
    world.Step(kStartUpFrames);
    ASSERT_EQ(manager().panelStack.size(), 1u) << "the main screen is shown";
  }

  UIManager& manager() { return *UIManager::Instance(); }
  engine::GameObject& Object(const std::string& path) {
    engine::GameObject* found = world.engine().Find(path);
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  /// Touches the centre of the widget and lifts the finger a frame later.
  void Tap(engine::Component& widget) {
    auto* rect = widget.GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    world.engine().input().PressTouch(0, rect->ScreenRect().Center());
    world.Step();
    world.engine().input().ReleaseTouch(0);
    world.Step();
  }

  TestWorld world;
};

}  // namespace test
