/*
 * Keeps the tiles, the action buttons, the previewed model and the mission block in step with one
 * selected skin, held in curSelectItem. Init wires the buttons, registers the match-end hook and
 * makes the tiles. Opening the screen, clicking a tile, using a skin and finishing an ad then lead
 * to SelectSkin, which reads the profile afresh and redraws from it. Handlers that change the
 * profile therefore write to it first and call SelectSkin second.
 */
#include "ui/SkinSelectPanel.h"

#include <algorithm>
#include <string>

#include "arena/CameraFollow.h"
#include "arena/DinasourGroup.h"
#include "arena/PlayerControl.h"
#include "data/MissionData.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolManager.h"
#include "engine/ui/RectTransform.h"
#include "services/AdManager.h"
#include "services/BuildSetting.h"
#include "services/CollectInfoEvent.h"
#include "ui/MatchEndLinks.h"
#include "ui/UIManager.h"

namespace {

template <class F>
void OnClick(engine::Button* button, SkinSelectPanel* panel, F handler) {
  // ChildButton gives null for a missing child or component, so a layout without that button is
  // simply left unwired.
  if (!button) return;
  // The listener holds a Ref instead of a raw pointer, so a click that arrives after the panel is
  // gone does nothing.
  button->onClick.AddListener([self = engine::Ref<SkinSelectPanel>(panel), handler] {
    if (SkinSelectPanel* p = self.Get()) (p->*handler)();
  });
}

// Relies on the enum value being the child index: Lock is 2, so it needs at least three children
// under the container.
engine::Button* ChildButton(const TransformRef& container, SkinInfoState state) {
  engine::Transform* parent = container.Get();
  const int index = static_cast<int>(state);
  if (!parent || index >= parent->ChildCount()) return nullptr;
  return parent->GetChild(index)->gameObject().GetComponent<engine::Button>();
}

}  // namespace

void SkinSelectPanel::Init() {
  Instance = this;
  BasePanel::Init();
  // The hook captures nothing and looks the panel up through Instance when it is called, so it has
  // no effect once the panel is gone.
  MatchEndLinks::useTryCount() = [] {
    if (SkinSelectPanel* panel = Instance.Get()) panel->UseTryCount();
  };
  WireButtons();
  InitItem();
}

void SkinSelectPanel::WireButtons() {
  OnClick(closeBtn.Get(), this, &SkinSelectPanel::CloseOnClick);
  OnClick(ChildButton(btnContainer, SkinInfoState::CanUse), this, &SkinSelectPanel::UseOnClick);
  // CanUse and CanTry share one handler, because putting on a lent skin is the same profile change
  // as putting on an owned one.
  OnClick(ChildButton(btnContainer, SkinInfoState::CanTry), this, &SkinSelectPanel::UseOnClick);
  OnClick(ChildButton(btnContainer, SkinInfoState::Lock), this, &SkinSelectPanel::AdTryOnClick);
}

// Ids start at 1 and fill the grid row by row. Skin 5 gives row 1 and column 1, so it lands at x =
// -238 + 248 = 10 and y = -180 - 212 + 41 = -351.
glm::vec3 SkinSelectPanel::ItemPosition(int skinId) const {
  const int row = (skinId - 1) / 3;
  const int column = (skinId - 1) % 3;
  return initPos + static_cast<float>(row) * yLenVec + static_cast<float>(column) * xLenVec;
}

void SkinSelectPanel::InitItem() {
  itemPool = gameObject().engine().Get<engine::PoolManager>().Get(kItemPoolName);
  const int count = ModelData::Instance()->GetDataRow();
  if (count <= 0) return;
  if (!itemPool) {
    engine::Log::Error(std::string("SkinSelectPanel: no pool ") + kItemPoolName + "; the skin screen has no tiles");
    return;
  }
  // SelectSkin takes the tile at index i to be skin i + 1, so tiles must be appended in id order
  // without gaps.
  for (int id = 1; id <= count; ++id) {
    engine::GameObject* tile = itemPool->Take(kItemTemplateName);
    SkinSelectPanelItem* item = tile ? tile->GetComponent<SkinSelectPanelItem>() : nullptr;
    if (!item) {
      engine::Log::Error(std::string("SkinSelectPanel: template ") + kItemTemplateName + " gives no tile");
      // Stopping here, rather than skipping one id, keeps list index and skin id aligned for the
      // tiles already made.
      break;
    }
    tile->transform().SetParent(itemContainer.Get(), false);
    tile->transform().SetLocalScale(glm::vec3(1.0f));
    if (auto* rect = tile->GetComponent<engine::RectTransform>())
      rect->SetAnchoredPosition(glm::vec2(ItemPosition(id)));
    item->SetData(id);
    itemList.emplace_back(item);
  }
  itemPool = nullptr;
}

void SkinSelectPanel::Show() {
  BasePanel::Show();
  // Each opening starts from the skin in use, whatever tile was selected when the screen was last
  // closed.
  SelectSkin(PlayerData::Instance()->CurUseSkinId());
  if (CameraFollow* camera = CameraFollow::Instance()) camera->SetCamera(CameraMode::Skin);
  AdManager::Instance()->PlayerBannerAD(AdType::SkinSelectPanel);
  CollectInfoEvent::SendEvent(CollectEventType::SkinSelectEnter);
}

void SkinSelectPanel::Hide() {
  BasePanel::Hide();
  if (CameraFollow* camera = CameraFollow::Instance()) camera->SetCamera(CameraMode::Game);
}

void SkinSelectPanel::SelectSkin(int skinId) {
  for (size_t i = 0; i < itemList.size(); ++i) {
    SkinSelectPanelItem* item = itemList[i].Get();
    if (!item) continue;
    // SetData comes before SetSelect because it clears the selection frame, and before the state
    // is read below because it may turn a locked skin into an unlocked one.
    item->SetData(static_cast<int>(i) + 1);
    const bool selected = item->id == skinId;
    item->SetSelect(selected);
    if (selected) curSelectItem = item;
  }
  // When no tile matches skinId, curSelectItem keeps the earlier selection and the rest of the
  // method works on that. It is empty only if nothing has been selected yet or the tile is gone.
  SkinSelectPanelItem* selected = curSelectItem.Get();
  if (!selected) return;
  const int id = selected->id;
  PlayerData& player = *PlayerData::Instance();
  SkinInfoState shown = SkinInfoState::CurUse;
  // The skin in use shows the CurUse button whatever its state, so a lent skin already being worn
  // does not offer CanTry again.
  if (id != player.CurUseSkinId()) {
    switch (selected->state) {
      case SkinItemState::Try:
        shown = SkinInfoState::CanTry;
        if (engine::Text* label = canTryCountTxt.Get()) {
          const SkinItemInfoParam* saved = player.GetSkinInfoById(id);
          label->text = std::to_string(saved ? saved->tryCount : 0);
        }
        break;
      case SkinItemState::UnLock:
        shown = SkinInfoState::CanUse;
        break;
      case SkinItemState::Lock:
        shown = SkinInfoState::Lock;
        break;
    }
  }
  ShowActionButton(shown);
  // A locked skin is not previewed; the herd keeps the model it last had while the mission block
  // describes the locked one.
  if (selected->state != SkinItemState::Lock) PreviewModel(id);
  ShowMission(id);
}

void SkinSelectPanel::ShowActionButton(SkinInfoState shown) {
  engine::Transform* group = btnContainer.Get();
  if (!group) return;
  // Exactly one child stays active when the group has a child at that index; the others are
  // switched off in the same pass.
  for (int i = 0; i < group->ChildCount(); ++i) {
    group->GetChild(i)->gameObject().SetActive(i == static_cast<int>(shown));
  }
}

void SkinSelectPanel::ShowMission(int skinId) {
  engine::Transform* block = unLockTransform.Get();
  const int missionId = MissionData::Instance()->GetMissionIdByModelId(skinId);
  // Mission id 0 means that no mission unlocks this skin, so the whole block is hidden and its
  // texts are left as they were.
  if (missionId == 0) {
    if (block) block->gameObject().SetActive(false);
    return;
  }
  if (block) block->gameObject().SetActive(true);
  if (engine::Text* desc = descTxt.Get()) desc->text = MissionData::Instance()->GetDesc(missionId);
  const int target = MissionData::Instance()->GetTargetCount(missionId);
  // The upper bound is raised to at least 0 because std::clamp needs its low bound not to exceed
  // the high one. With a target of 10 and a count of 14 the label reads "10/10" and the bar is
  // full.
  const int done = std::clamp(PlayerData::Instance()->GetMissionFinishCount(missionId), 0, std::max(target, 0));
  // A mission without a goal counts as done, rather than dividing by zero.
  const float fraction = target > 0 ? static_cast<float>(done) / static_cast<float>(target) : 1.0f;
  if (ProgressBarNoMask* bar = missionProgress.Get()) bar->SetProgress(fraction);
  if (engine::Text* label = progressTxt.Get()) label->text = std::to_string(done) + "/" + std::to_string(target);
}

void SkinSelectPanel::PreviewModel(int modelId) {
  PlayerControl* player = PlayerControl::Instance();
  if (DinasourGroup* herd = player ? player->dinasourGrup.Get() : nullptr) herd->ChangeModel(modelId);
}

void SkinSelectPanel::CloseOnClick() {
  UIManager::Instance()->HidePanel();
  // Browsing tiles changes the herd's model without changing the profile, so closing puts the skin
  // in use back on.
  PreviewModel(PlayerData::Instance()->CurUseSkinId());
}

void SkinSelectPanel::UseOnClick() {
  SkinSelectPanelItem* selected = curSelectItem.Get();
  if (!selected) return;
  const int id = selected->id;
  // The profile must change before SelectSkin, which compares against it to place the in-use mark
  // and pick the button.
  PlayerData::Instance()->SetCurUseSkinId(id);
  SelectSkin(id);
  CollectInfoEvent::SendEvent(CollectEventType::SkinItemUseClick, {"skinId", std::to_string(id)});
}

void SkinSelectPanel::AdTryOnClick() {
  if (!BuildSetting::Instance().IsAdVersion) return;
  // The answer may come later, so the callback reaches the panel through a Ref and acts on the
  // tile selected at that moment.
  AdManager::Instance()->PlayerAD(AdType::SkinTry, [self = engine::Ref<SkinSelectPanel>(this)](bool isSuccess) {
    if (SkinSelectPanel* panel = self.Get()) panel->SkinTryAdCallback(isSuccess);
  });
}

void SkinSelectPanel::SkinTryAdCallback(bool isSuccess) {
  SkinSelectPanelItem* selected = curSelectItem.Get();
  if (!selected) return;
  const int id = selected->id;
  PlayerData& player = *PlayerData::Instance();
  if (SkinItemInfoParam* saved = player.GetSkinInfoById(id)) {
    saved->state = SkinItemState::Try;
    // The count is set to 1, not increased, so repeated videos do not pile up tries.
    saved->tryCount = 1;
  }
  player.SetCurUseSkinId(id);
  SelectSkin(id);
}

void SkinSelectPanel::UseTryCount() {
  PlayerData& player = *PlayerData::Instance();
  SkinItemInfoParam* entry = player.GetSkinInfoById(player.CurUseSkinId());
  // Only a lent skin spends tries; an owned skin, or one without a record, leaves here untouched.
  if (!entry || entry->state != SkinItemState::Try) return;
  entry->tryCount -= 1;
  if (entry->tryCount > 0) return;
  // A count of 2 drops to 1 and the skin stays in use. A count of 1 drops to 0, so the skin is
  // locked and skin 1 takes its place. Open tiles are not redrawn here; the next SelectSkin does
  // that.
  entry->state = SkinItemState::Lock;
  entry->tryCount = 0;
  player.SetCurUseSkinId(1);
}
