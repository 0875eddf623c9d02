#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Color.h"
#include "engine/ui/Text.h"

/// The size floating over a rival herd's leader while it is on screen, in the herd's colour.
class HerdLabelItem : public engine::Component {
 public:
  engine::Ref<engine::Text> countTxt;
  std::array<engine::Color, 10> colorsArr;

  HerdLabelItem();
  /// The size as text in the colour of herd slot groupId (white for a slot outside 0..9).
  void SetData(int count, int groupId);
};
