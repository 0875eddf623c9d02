#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// One row of the HUD's live ranking.
class GameRankItem : public engine::Component {
 public:
  engine::Ref<engine::Text> rankTxt;
  engine::Ref<engine::Text> countTxt;
  engine::Ref<engine::Text> nickNameTxt;
  engine::Ref<engine::Image> dinasourImg;
  engine::Ref<engine::GameObject> playerBG;
  std::array<engine::Color, 10> colorsArr;

  GameRankItem();
  /// The highlight shows exactly on the player's herd (groupId 0).
  void SetData(int rankIndex, int count, const std::string& nickName, int groupId);
  /// The herd slot's colour on the labels and its icon "kl-<slot>"; a slot outside 0..9 is logged.
  void SetColor(int colIndex);
};
