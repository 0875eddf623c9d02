/*
 * Fills one result row from plain values: SetData picks the place mark, background and texts, then
 * SetColor tints the size and name and picks the herd's picture by slot.
 */
#include "ui/GameEndItem.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "ui/AtlasManager.h"
#include "ui/HerdColors.h"
#include "ui/TextFit.h"

namespace {
template <class G>
void SetShown(const engine::Ref<G>& graphic, bool shown) {
  if (G* g = graphic.Get()) g->gameObject().SetActive(shown);
}

void ShowSprite(const engine::Ref<engine::Image>& image, const std::string& name) {
  if (engine::Image* img = image.Get()) img->SetSprite(AtlasManager::Instance()->GetSprite(name));
}
}  // namespace

GameEndItem::GameEndItem() : colorsArr(MakeHerdColors()) {}

void GameEndItem::SetData(int rankIndex, int count, const std::string& nickName, bool isDead, int score, int groundId) {
  // All three marks go off first because rows are reused, and a mark from the last match would
  // stay beside the new one.
  SetShown(rankImg, false);
  SetShown(rankTxt, false);
  SetShown(deadImg, false);
  constexpr std::array<const char*, 3> kMedals{"1st", "2nd", "3rd"};
  // A medal outranks elimination: a dead herd in place 2 shows "2nd", a dead one in place 5 the
  // elimination mark, a living one there "5th".
  if (rankIndex >= 1 && rankIndex <= 3) {
    SetShown(rankImg, true);
    ShowSprite(rankImg, kMedals[static_cast<size_t>(rankIndex - 1)]);
  } else if (isDead) {
    SetShown(deadImg, true);
  } else {
    SetShown(rankTxt, true);
    if (engine::Text* t = rankTxt.Get()) t->text = std::to_string(rankIndex) + "th";
  }
  // A winner from slot 4 gets "bg-js-4"; the other places share one background.
  ShowSprite(bgImg, rankIndex == 1 ? "bg-js-" + std::to_string(groundId) : "bg-js-di");
  if (engine::Text* t = countTxt.Get()) t->text = std::to_string(count);
  if (engine::Text* t = nickNameTxt.Get()) SetOneLineText(*t, nickName);
  if (engine::GameObject* bg = playerBG.Get()) bg->SetActive(groundId == 0);
  if (engine::Text* t = scoreTxt.Get()) t->text = std::to_string(score);
  SetColor(groundId);
}

void GameEndItem::SetColor(int colIndex) {
  // A slot outside 0 to 9 is logged and leaves the row's colours and picture as they were.
  if (colIndex < 0 || colIndex >= static_cast<int>(colorsArr.size())) {
    engine::Log::Error("GameEndItem has no colour for herd slot " + std::to_string(colIndex));
    return;
  }
  for (engine::Text* t : {countTxt.Get(), nickNameTxt.Get()}) {
    if (t) t->color = colorsArr[static_cast<size_t>(colIndex)];
  }
  ShowSprite(dinasourImg, "kl-" + std::to_string(colIndex));
}
