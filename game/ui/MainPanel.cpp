/*
 * Runs the main screen: Init wires the buttons once, and Show reloads the texts, level bar, skin
 * icon and bonus button from the data singletons. The click handlers mostly open other panels
 * through UIManager and play a sound. The bonus video takes a longer path: AddOnClick requests the
 * ad, its callback reaches AddDinasourCount, and the flag set there on PlayerControl keeps the
 * button hidden until a match starts.
 */
#include "ui/MainPanel.h"

#include "ui/MatchEndLinks.h"

#include <string>

#include "arena/DinasourGroup.h"
#include "arena/PlayerControl.h"
#include "data/LevelScoreData.h"
#include "data/MissionCheckMgr.h"
#include "data/MissionData.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "services/AdManager.h"
#include "services/AudioManager.h"
#include "services/BuildSetting.h"
#include "services/CollectInfoEvent.h"
#include "ui/AtlasManager.h"
#include "ui/UIManager.h"
#include "ui/UnLockPanel.h"

namespace {

void OnClick(const engine::Ref<engine::Button>& button, std::function<void()> handler) {
  if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(handler));
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
  if (engine::Text* t = label.Get()) t->text = std::move(text);
}

}  // namespace

void MainPanel::Init() {
  BasePanel::Init();
  Instance = this;
  OnClick(startBtn, [this] { StartGameClick(); });
  OnClick(settingBtn, [this] { SettingOnClick(); });
  OnClick(skinBtn, [this] { SkinOnClick(); });
  OnClick(addBtnGO, [this] { AddOnClick(); });
  // The slot belongs to the game root rather than to this panel, so the handler looks the panel up
  // through Instance at each call instead of capturing this, and does nothing when there is none.
  MatchEndLinks::checkUnLock() = [] {
    if (MainPanel* main = Instance.Get()) main->CheckUnLock();
  };
}

void MainPanel::Show() {
  BasePanel::Show();
  PlayerData& player = *PlayerData::Instance();
  SetText(nickNameTxt, player.NickName().value_or(""));
  SetText(hightestCountTxt, std::to_string(player.HightCount()));
  const int score = player.Score();
  LevelScoreData& levels = *LevelScoreData::Instance();
  SetText(lvNameTxt, levels.CalculatePLvlAndStarByScore(score));
  SetText(lvProTxt, "分数:" + std::to_string(score));
  // The level data gives a percentage while the bar takes a fraction: 45 becomes 0.45.
  if (ProgressBarNoMask* bar = lvProgress.Get()) bar->SetProgress(levels.GetUpgradePercent(score) * 0.01f);
  RefreshAddButton();
  RefreshSkinButton();
  AdManager::Instance()->PlayerBannerAD(AdType::MainPanel);
}

void MainPanel::RefreshSkinButton() {
  PlayerData& player = *PlayerData::Instance();
  const int skinId = player.CurUseSkinId();
  if (engine::Image* icon = skinIconImg.Get()) {
    icon->SetSprite(AtlasManager::Instance()->GetSprite(ModelData::Instance()->GetSkinSpriteName(skinId)));
  }
  const SkinItemInfoParam* saved = player.GetSkinInfoById(skinId);
  // A skin without a saved record hides the badge, just as any state other than Try does.
  if (engine::GameObject* badge = tryBadgeGO.Get()) badge->SetActive(saved && saved->state == SkinItemState::Try);
}

void MainPanel::RefreshAddButton() {
  engine::Button* button = addBtnGO.Get();
  if (!button) return;
  const PlayerControl* player = PlayerControl::Instance();
  // Without a player object the bonus counts as not taken, so the button's visibility then depends
  // on the build setting alone.
  const bool taken = player && player->isAddAdCount;
  button->gameObject().SetActive(!taken && BuildSetting::Instance().IsAdVersion);
}

void MainPanel::StartGameClick() {
  engine::Log::Info("开始游戏");
  UIManager::Instance()->ShowPanel(PanelType::GamePanel);
  // The bonus flag lasts until a match is started; clearing it lets RefreshAddButton offer the
  // video again the next time this screen is shown.
  if (PlayerControl* player = PlayerControl::Instance()) player->isAddAdCount = false;
  CollectInfoEvent::SendEvent(CollectEventType::MainPanelStartClick);
  AudioManager::Instance()->PlaySound(SoundName::GameStart);
}

void MainPanel::SettingOnClick() {
  engine::Log::Info("SettingOnClick");
  UIManager::Instance()->ShowPanel(PanelType::SettingPanel);
  AudioManager::Instance()->PlaySound(SoundName::Click2);
}

void MainPanel::SkinOnClick() {
  AudioManager::Instance()->PlaySound(SoundName::Click2);
  UIManager::Instance()->ShowPanel(PanelType::SkinSelectPanel);
}

void MainPanel::AddOnClick() {
  // The callback holds a Ref and checks it when the answer arrives, because the panel may be gone
  // by then and a captured this would dangle.
  engine::Ref<MainPanel> self(this);
  AdManager::Instance()->PlayerAD(AdType::AddInitCount, [self](bool isSuccess) {
    if (MainPanel* panel = self.Get()) panel->AddDinasourCount(isSuccess);
  });
  AudioManager::Instance()->PlaySound(SoundName::Click2);
}

void MainPanel::AddDinasourCount(bool isSuccess) {
  if (!isSuccess) return;
  // Hidden here at once, since RefreshAddButton runs only from Show. If there is no player below,
  // the flag stays unset and the next Show can bring the button back.
  if (engine::Button* button = addBtnGO.Get()) button->gameObject().SetActive(false);
  PlayerControl* player = PlayerControl::Instance();
  if (!player) return;
  player->isAddAdCount = true;
  if (DinasourGroup* herd = player->dinasourGrup.Get()) herd->ADAddCount();
}

void MainPanel::CheckUnLock() {
  const int id = MissionCheckMgr::Instance()->GetTopFinishId();
  // An id of zero or less means there is nothing to announce.
  if (id <= 0) return;
  // The popup gets its model before it is shown.
  if (UnLockPanel* popup = UnLockPanel::Instance.Get()) popup->SetData(MissionData::Instance()->GetModel(id));
  UIManager::Instance()->ShowPanel(PanelType::UnLockPanel);
}
