/*
 * Runs the elimination screen in two steps: SetData writes the texts and books the match, Show
 * only presents it. Each SetData call books again, so a match needs exactly one.
 */
#include "ui/DeadPanel.h"

#include "arena/GameControl.h"
#include "data/MissionCheckMgr.h"
#include "data/PlayerData.h"
#include "services/AdManager.h"
#include "services/AudioManager.h"
#include "services/CollectInfoEvent.h"
#include "ui/MatchEndLinks.h"
#include "ui/UIManager.h"

void DeadPanel::Init() {
  Instance = this;
  if (engine::Button* button = continueBtn.Get()) button->onClick.AddListener([this] { OnClick(); });
}

void DeadPanel::SetData(const std::string& name) {
  if (engine::Text* t = killTxt.Get()) t->text = "你被玩家 " + name + " 除草";
  if (engine::Text* t = scoreTxt.Get()) t->text = std::to_string(score);
  PlayerData& player = *PlayerData::Instance();
  player.SetScore(player.Score() + score);
  // This check takes the new running total, not the gain: 50 points before and a score of 2 pass
  // 52. The GameFail check below takes an increment instead.
  MissionCheckMgr::Instance()->CheckSetMission(MissionType::Score, player.Score());
  MatchEndLinks::UseTryCount();
  MissionCheckMgr::Instance()->CheckAddMission(MissionType::GameFail, 1);
  // Booked rewards reach the disk now, not at the next pause: a killed process keeps this match.
  player.SaveData();
}

void DeadPanel::Show() {
  BasePanel::Show();
  AdManager::Instance()->PlayerBannerAD(AdType::DeadPanel);
  CollectInfoEvent::SendEvent(CollectEventType::DeadEnd);
  AudioManager::Instance()->PlaySound(SoundName::GameOver);
}

// The panel is hidden before the match is reset, and the unlock check comes last, after the
// booking SetData did.
void DeadPanel::OnClick() {
  if (UIManager* ui = UIManager::Find()) ui->HidePanel();
  if (GameControl* control = GameControl::Instance()) control->GameEndReset();
  MatchEndLinks::CheckUnLock();
}
