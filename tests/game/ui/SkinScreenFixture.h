#pragma once
// The skin screen built from its own template over a headless arena with the player's herd, its tiles
// from pool "UIItemPool"; the profile starts fresh with model 1 owned and in use.
#include "../arena/SteeringFixture.h"
#include "boot/ResourceMgr.h"
#include "data/MissionData.h"
#include "data/ModelData.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolManager.h"
#include "ui/SkinSelectPanel.h"

namespace ui_test {

class SkinScreenFixture : public arena_test::SteeringFixture {
 protected:
  void SetUp() override {
    SteeringFixture::SetUp();
    engine::GameObject& poolObj = world.engine().CreateObject("UIItemPool");
    poolObj.SetActive(false);
    auto* pool = poolObj.AddComponent<engine::Pool>();
    pool->poolName = SkinSelectPanel::kItemPoolName;
    pool->templates = {"UI/Item/SkinSelectPanelItem"};
    poolObj.SetActive(true);
    player = &MakePlayer({0, 1, 0});
    PlayerData::Instance()->GetMissionInfo().countList.assign(9, 0);
    PlayerData::Instance()->GetMissionInfo().finishStateList.assign(9, false);
  }
  void TearDown() override { SteeringFixture::TearDown(); }

  /// The screen from its template, initialised as the panel manager does at start-up.
  SkinSelectPanel& MakePanel() {
    engine::GameObject* obj = ResourceMgr::Instance()->LoadUIPanel("SkinSelectPanel");
    EXPECT_NE(obj, nullptr);
    panel = obj->GetComponent<SkinSelectPanel>();
    panel->Init();
    return *panel;
  }
  engine::ObjectPool& ItemPool() { return *world.engine().Get<engine::PoolManager>().Get("UIItemPool"); }
  /// The index of the one active child of the action button group, or -1 unless exactly one is.
  int ShownButton() const {
    int shown = -1;
    engine::Transform* group = panel->btnContainer.Get();
    for (int i = 0; i < group->ChildCount(); ++i) {
      if (!group->GetChild(i)->gameObject().ActiveSelf()) continue;
      if (shown != -1) return -1;
      shown = i;
    }
    return shown;
  }
  /// Clicks the action button of that state.
  void Press(SkinInfoState state) {
    engine::Transform* child = panel->btnContainer->GetChild(static_cast<int>(state));
    child->gameObject().GetComponent<engine::Button>()->onClick.Invoke();
  }
  int HerdModel() const { return player->dinasourGrup->modelId; }
  SkinItemInfoParam& Saved(int id) { return *PlayerData::Instance()->GetSkinInfoById(id); }

  PlayerControl* player = nullptr;
  SkinSelectPanel* panel = nullptr;
};

}  // namespace ui_test
