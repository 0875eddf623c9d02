/*
 * Presents and books the result of a finished match. Show activates the panel, then SetData ranks
 * the herds, fills the rows and saves the player's reward, and PlayAnimation slides in the rows
 * SetData left active. selfScore carries the reward from SetData to the ad callback, which may
 * book it once more. Both ways out end in ContinueOnClick. Since SetData adds to the stored score,
 * showing the screen twice for one match would pay twice.
 */
#include "ui/GameEndPanel.h"

#include <algorithm>
#include <string>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "data/MissionCheckMgr.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/RectTransform.h"
#include "services/AdManager.h"
#include "services/AudioManager.h"
#include "services/BuildSetting.h"
#include "services/CollectInfoEvent.h"
#include "ui/AtlasManager.h"
#include "ui/MatchEndLinks.h"
#include "ui/UIManager.h"

namespace {
// Space between the last visible row's bottom edge and the footer's top edge.
constexpr float kFooterGap = 24.0f;
}  // namespace

void GameEndPanel::Init() {
  BasePanel::Init();
  InitItem();
  if (engine::Button* button = continueBtn.Get()) button->onClick.AddListener([this] { ContinueOnClick(); });
  engine::GameObject* doubleGO = doubleBtnGO.Get();
  if (auto* button = doubleGO ? doubleGO->GetComponent<engine::Button>() : nullptr) {
    button->onClick.AddListener([this] { AdDoubleGetOnClick(); });
  }
}

// Rows are collected in child order, and children without a GameEndItem are skipped, so the list
// index decides the place a row shows.
void GameEndPanel::InitItem() {
  itemList.clear();
  if (engine::Transform* container = itemContainer.Get()) {
    for (int i = 0; i < container->ChildCount(); ++i) {
      if (auto* row = container->GetChild(i)->gameObject().GetComponent<GameEndItem>()) itemList.emplace_back(row);
    }
  }
}

void GameEndPanel::Show() {
  BasePanel::Show();
  // Must precede the animation, which moves just the rows that are active.
  SetData();
  StartRoutine("PlayAnimation", PlayAnimation());
  if (engine::GameObject* doubleGO = doubleBtnGO.Get()) doubleGO->SetActive(BuildSetting::Instance().IsAdVersion);
  AdManager::Instance()->PlayerBannerAD(AdType::GameEndPanel);
  AudioManager::Instance()->PlaySound(SoundName::GameWin);
}

void GameEndPanel::SetData() {
  GameControl* control = GameControl::Instance();
  std::vector<DinasourGroup*> herds;
  if (control) {
    for (const auto& g : control->groupList) {
      if (g) herds.push_back(g.Get());
    }
  }
  PlayerData& player = *PlayerData::Instance();
  // Has to run before the sort: herds[0] is still the first herd in groupList order here, while
  // afterwards it would be the largest herd of the match.
  if (!herds.empty() && player.HightCount() < herds[0]->curMenberCount) player.SetHightCount(herds[0]->curMenberCount);
  std::sort(herds.begin(), herds.end(),
            [](const DinasourGroup* a, const DinasourGroup* b) { return a->curMenberCount > b->curMenberCount; });
  if (herds.size() > itemList.size()) {
    engine::Log::Error("GameEndPanel has " + std::to_string(itemList.size()) + " rows for " +
                       std::to_string(herds.size()) + " herds; the rest are not listed");
  }
  selfScore = 0;
  // Place 0 means no herd of slot 0 was found; the title then stays empty and the icon shows model
  // 1.
  int selfPlace = 0;
  int selfModel = 1;
  for (size_t i = 0; i < herds.size(); ++i) {
    const DinasourGroup& herd = *herds[i];
    // The first four places earn 20, 10, 5 and 2, dead or alive. From the fifth on, a living herd
    // still gets 2 and an eliminated one 1.
    const int score = i < scoreArr.size() ? scoreArr[i] : (herd.isDead ? 1 : scoreArr[3]);
    if (GameEndItem* row = i < itemList.size() ? itemList[i].Get() : nullptr) {
      row->SetData(static_cast<int>(i) + 1, herd.curMenberCount, herd.nickName, herd.isDead, score, herd.groupId);
      row->gameObject().SetActive(true);
    }
    // Stands outside the row check, so the player is paid and placed even when the table has too
    // few rows to list the herd.
    if (herd.groupId == 0) {
      selfScore = score;
      selfPlace = static_cast<int>(i) + 1;
      selfModel = herd.modelId;
    }
  }
  // Rows left over from a match with more herds are switched off, which also keeps them out of the
  // animation.
  for (size_t i = herds.size(); i < itemList.size(); ++i) {
    if (GameEndItem* row = itemList[i].Get()) row->gameObject().SetActive(false);
  }
  ShowPlayerInTitle(selfPlace, selfModel);
  // The smaller count is the number of rows filled, so PlaceFooter never indexes past itemList.
  PlaceFooter(std::min(herds.size(), itemList.size()));
  // The score must be added before the mission check, which is given the new total.
  player.SetScore(player.Score() + selfScore);
  MissionCheckMgr::Instance()->CheckSetMission(MissionType::Score, player.Score());
  MatchEndLinks::UseTryCount();
  if (engine::Text* t = scoreTxt.Get()) t->text = std::to_string(selfScore);
  MissionCheckMgr::Instance()->CheckAddMission(MissionType::GameTimes, 1);
  CollectInfoEvent::SendEvent(CollectEventType::GameEnd);
  // Booked rewards reach the disk now, not at the next pause: a killed process keeps this match.
  player.SaveData();
}

void GameEndPanel::ShowPlayerInTitle(int place, int modelId) {
  if (engine::Text* t = placeTxt.Get()) t->text = place > 0 ? "第" + std::to_string(place) + "名" : "";
  if (engine::Image* icon = selfIconImg.Get()) {
    icon->SetSprite(AtlasManager::Instance()->GetSprite(ModelData::Instance()->GetSkinSpriteName(modelId)));
  }
}

// Without a visible row, or when a rectangle is missing, the footer stays where it is.
void GameEndPanel::PlaceFooter(size_t rowsShown) {
  engine::Transform* footer = footerTransform.Get();
  engine::Transform* items = itemContainer.Get();
  GameEndItem* last = rowsShown > 0 ? itemList[rowsShown - 1].Get() : nullptr;
  const auto* footerRect = footer ? footer->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  const auto* lastRect = last ? last->GetComponent<engine::RectTransform>() : nullptr;
  if (!footerRect || !items || !lastRect) return;
  // Both sit in this panel; the last row in the rows' container, which is neither turned nor scaled.
  const float lastBottom = items->LocalPosition().y + last->transform().LocalPosition().y + lastRect->LocalRect().min.y;
  const glm::vec3 at = footer->LocalPosition();
  // Solves for the position that puts the footer's top edge below the row. Example: a row bottom
  // at -240 and a footer top 50 above its origin give -240 - 24 - 50 = -314.
  footer->SetLocalPosition({at.x, lastBottom - kFooterGap - footerRect->LocalRect().max.y, at.z});
}

// The title slides from x -600 to -167 while the rows wait off to the left; after one second they
// follow one by one.
engine::Routine GameEndPanel::PlayAnimation() {
  auto& tweens = gameObject().engine().Get<engine::TweenService>();
  if (engine::Transform* title = titleTransform.Get()) {
    title->SetLocalPosition({-600.0f, 552.0f, 0.0f});
    tweens.MoveLocalAxis(*title, 0, -167.0f, 0.2f);
  }
  // Rows are moved aside before the wait, or they would be seen in place for a second and then
  // jump.
  for (const auto& item : itemList) {
    GameEndItem* row = item.Get();
    if (!row || !row->gameObject().ActiveSelf()) continue;
    const glm::vec3 p = row->transform().LocalPosition();
    row->transform().SetLocalPosition({-700.0f, p.y, 0.0f});
  }
  co_await engine::WaitSeconds(1.0);
  for (size_t i = 0; i < itemList.size(); ++i) {
    GameEndItem* row = itemList[i].Get();
    if (!row || !row->gameObject().ActiveSelf()) continue;
    // Each row starts 0.1 s after the one above: index 0 at once, index 3 after 0.3 s.
    tweens.MoveLocalAxis(row->transform(), 0, 0.0f, 0.2f).SetDelay(static_cast<float>(i) * 0.1f);
  }
}

// Also the last step of a successful doubling, so leaving the screen follows one path.
void GameEndPanel::ContinueOnClick() {
  if (UIManager* ui = UIManager::Find()) ui->HidePanel();
  if (GameControl* control = GameControl::Instance()) control->GameEndReset();
  MatchEndLinks::CheckUnLock();
}

void GameEndPanel::AdDoubleGetOnClick() {
  // The answer may come after a scene load has destroyed this screen.
  AdManager::Instance()->PlayerAD(AdType::DoubleScore, [self = engine::Ref<GameEndPanel>(this)](bool isSuccess) {
    if (GameEndPanel* panel = self.Get()) panel->AdCallback(isSuccess);
  });
}

// Adds selfScore a second time, so a first place brings 40 in all. A failed ad changes nothing and
// leaves the screen open. Saving comes before ContinueOnClick, which resets the match.
void GameEndPanel::AdCallback(bool isSuccess) {
  if (!isSuccess) return;
  PlayerData& player = *PlayerData::Instance();
  player.SetScore(player.Score() + selfScore);
  MissionCheckMgr::Instance()->CheckSetMission(MissionType::Score, player.Score());
  player.SaveData();
  ContinueOnClick();
}
