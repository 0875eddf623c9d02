#include "ui/UnLockPanel.h"

#include "data/ModelData.h"
#include "services/AdManager.h"
#include "ui/AtlasManager.h"
#include "ui/MainPanel.h"
#include "ui/UIManager.h"

void UnLockPanel::Init() {
  Instance = this;
  BasePanel::Init();
  if (engine::Button* button = closeBtn.Get()) {
    button->onClick.AddListener([self = engine::Ref<UnLockPanel>(this)] {
      if (UnLockPanel* panel = self.Get()) panel->OnClick();
    });
  }
}

void UnLockPanel::SetData(int modelId) {
  if (engine::Image* icon = iconImg.Get()) {
    icon->SetSprite(AtlasManager::Instance()->GetSprite(ModelData::Instance()->GetSkinSpriteName(modelId)));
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
