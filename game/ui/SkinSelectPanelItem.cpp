/*
 * Draws one tile from the model, mission and profile data, and passes clicks to the panel. The
 * panel calls SetData and then SetSelect on its tiles, so a click redraws the whole grid and moves
 * the frame off the old tile.
 */
#include "ui/SkinSelectPanelItem.h"

#include "data/MissionData.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "ui/AtlasManager.h"
#include "ui/SkinSelectPanel.h"

namespace {

// Unassigned parts of the template are skipped.
void SetActive(const TransformRef& target, bool active) {
  if (engine::Transform* t = target.Get()) t->gameObject().SetActive(active);
}

}  // namespace

void SkinSelectPanelItem::Awake() {
  if (engine::Button* button = itemBtn.Get()) {
    button->onClick.AddListener([self = engine::Ref<SkinSelectPanelItem>(this)] {
      if (SkinSelectPanelItem* item = self.Get()) item->ItemClick();
    });
  }
}

void SkinSelectPanelItem::SetData(int skinId) {
  id = skinId;
  if (engine::Image* image = skinImg.Get()) {
    image->SetSprite(AtlasManager::Instance()->GetSprite(ModelData::Instance()->GetSkinSpriteName(id)));
    image->SetNativeSize();
  }
  PlayerData& player = *PlayerData::Instance();
  SetActive(curUseMarkGO, id == player.CurUseSkinId());
  // The frame is always cleared here, so a caller that wants it must call SetSelect afterwards.
  SetActive(curSelectBoxGO, false);
  SkinItemInfoParam* saved = player.GetSkinInfoById(id);
  const int missionId = MissionData::Instance()->GetMissionIdByModelId(id);
  // This writes into the profile's own record, and must precede the copy into state so that the
  // overlay and badge below match. A skin without a record stays Lock even when its mission is
  // finished.
  if (saved && missionId != 0 && player.GetMissionFinishState(missionId)) saved->state = SkinItemState::UnLock;
  state = saved ? saved->state : SkinItemState::Lock;
  SetActive(lockLockMaskGO, state == SkinItemState::Lock);
  SetActive(tryBadgeGO, state == SkinItemState::Try);
}

void SkinSelectPanelItem::SetSelect(bool isSelect) { SetActive(curSelectBoxGO, isSelect); }

void SkinSelectPanelItem::ItemClick() {
  if (SkinSelectPanel* panel = SkinSelectPanel::Instance.Get()) panel->SelectSkin(id);
}
