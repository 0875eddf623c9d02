/*
 * Writes a herd's size into its floating label and tints it from a palette copied at construction.
 */
#include "ui/HerdLabelItem.h"

#include <string>

#include "ui/HerdColors.h"

HerdLabelItem::HerdLabelItem() : colorsArr(MakeHerdColors()) {}

void HerdLabelItem::SetData(int count, int groupId) {
  engine::Text* label = countTxt.Get();
  if (!label) return;
  label->text = std::to_string(count);
  // Slot 10 is already outside the palette.
  const bool known = groupId >= 0 && groupId < static_cast<int>(colorsArr.size());
  label->color = known ? colorsArr[static_cast<size_t>(groupId)] : engine::Color{};
}
