/*
 * Fills one ranking row in two independent steps: SetData writes the texts and toggles the
 * highlight, while SetColor tints those same texts and swaps the icon. Widgets that are not wired
 * are skipped one by one, so a partly built row still shows the rest.
 */
#include "ui/GameRankItem.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "ui/AtlasManager.h"
#include "ui/HerdColors.h"
#include "ui/TextFit.h"

GameRankItem::GameRankItem() : colorsArr(MakeHerdColors()) {}

void GameRankItem::SetData(int rankIndex, int count, const std::string& nickName, int groupId) {
  if (engine::Text* t = rankTxt.Get()) t->text = std::to_string(rankIndex);
  if (engine::Text* t = countTxt.Get()) t->text = std::to_string(count);
  if (engine::Text* t = nickNameTxt.Get()) SetOneLineText(*t, nickName);
  if (engine::GameObject* bg = playerBG.Get()) bg->SetActive(groupId == 0);
}

void GameRankItem::SetColor(int colIndex) {
  // The palette has ten entries, so slot 10 is already refused; the row then keeps its previous
  // colour and icon.
  if (colIndex < 0 || colIndex >= static_cast<int>(colorsArr.size())) {
    engine::Log::Error("GameRankItem has no colour for herd slot " + std::to_string(colIndex));
    return;
  }
  for (engine::Text* t : {rankTxt.Get(), countTxt.Get(), nickNameTxt.Get()}) {
    if (t) t->color = colorsArr[static_cast<size_t>(colIndex)];
  }
  if (engine::Image* img = dinasourImg.Get()) {
    img->SetSprite(AtlasManager::Instance()->GetSprite("kl-" + std::to_string(colIndex)));
  }
}
