/*
 * Fills the popup from the model and mission tables, and on closing hides it before the main panel
 * looks for another unlock. Widgets that are not linked are skipped.
 */
#include "ui/UnLockPanel.h"

#include "data/MissionData.h"
#include "data/ModelData.h"
#include "services/AdManager.h"
#include "ui/AtlasManager.h"
#include "ui/MainPanel.h"
#include "ui/UIManager.h"

void UnLockPanel::Init() {
  Instance = this;
  BasePanel::Init();
  if (engine::Button* button = closeBtn.Get()) {
    // Holds a Ref instead of a bare this, and does nothing when the Ref gives null.
    button->onClick.AddListener([self = engine::Ref<UnLockPanel>(this)] {
      if (UnLockPanel* panel = self.Get()) panel->OnClick();
    });
  }
}

void UnLockPanel::SetData(int modelId) {
  if (engine::Image* icon = iconImg.Get()) {
    icon->SetSprite(AtlasManager::Instance()->GetSprite(ModelData::Instance()->GetSkinSpriteName(modelId)));
  }
  if (engine::Text* name = skinNameTxt.Get()) name->text = ModelData::Instance()->GetName(modelId);
  if (engine::Text* mission = missionTxt.Get()) {
    MissionData& missions = *MissionData::Instance();
    // Without a mission (0 or less) the text is cleared, so the previous unlock's words do not
    // stay.
    const int missionId = missions.GetMissionIdByModelId(modelId);
    mission->text =
        missionId > 0 ? "完成任务「" + missions.GetName(missionId) + "」\n" + missions.GetDesc(missionId) : "";
  }
}

void UnLockPanel::Show() {
  BasePanel::Show();
  AdManager::Instance()->PlayerBannerAD(AdType::UnLockPanel);
}

void UnLockPanel::OnClick() {
  UIManager::Instance()->HidePanel();
  if (MainPanel* main = MainPanel::Instance.Get()) main->CheckUnLock();
}
