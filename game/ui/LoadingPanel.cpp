/*
 * Publishes the panel on Awake, makes sure the player has a nickname, and turns a loading fraction
 * into percentage text.
 */
#include "ui/LoadingPanel.h"

#include <algorithm>
#include <string>

#include "data/PlayerData.h"

void LoadingPanel::Awake() {
  Instance = this;
  InitPlayerName();
}

void LoadingPanel::InitPlayerName() {
  PlayerData& player = *PlayerData::Instance();
  // A nickname already present is kept.
  if (!player.NickName()) player.SetNickName("我的恐龙");
}

void LoadingPanel::SetProgress(float precent) {
  const float p = std::clamp(precent, 0.0f, 1.0f);
  if (engine::Text* label = progressTxt.Get()) label->text = std::to_string(static_cast<int>(p * 100.0f)) + "%";
}
