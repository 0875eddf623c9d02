#pragma once
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// One row of the result table.
class GameEndItem : public engine::Component {
 public:
  engine::Ref<engine::Text> countTxt;
  engine::Ref<engine::Text> nickNameTxt;
  engine::Ref<engine::Text> scoreTxt;
  engine::Ref<engine::Text> rankTxt;
  engine::Ref<engine::Image> bgImg;
  engine::Ref<engine::Image> rankImg;
  engine::Ref<engine::Image> deadImg;
  engine::Ref<engine::Image> dinasourImg;
  /// The highlight of the player's own row.
  engine::Ref<engine::GameObject> playerBG;
  std::array<engine::Color, 10> colorsArr;

  GameEndItem();
  /// Medals for 1 to 3, else the elimination mark or "<n>th"; the winner's row takes its herd's background.
  void SetData(int rankIndex, int count, const std::string& nickName, bool isDead, int score, int groundId);
  void SetColor(int colIndex);
};
