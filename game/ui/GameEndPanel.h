#pragma once
#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/TransformRef.h"
#include "ui/BasePanel.h"
#include "ui/GameEndItem.h"

/// The result screen: ranks every herd by size, books the player's score, and offers continue and,
/// in builds with ads, a doubling video.
class GameEndPanel : public BasePanel {
 public:
  TransformRef itemContainer;
  TransformRef titleTransform;
  engine::Ref<engine::Text> scoreTxt;
  engine::Ref<engine::GameObject> doubleBtnGO;
  engine::Ref<engine::Button> continueBtn;
  /// The title's words naming the player's place, and its picture of the player's herd.
  engine::Ref<engine::Text> placeTxt;
  engine::Ref<engine::Image> selfIconImg;
  /// The buttons' row, moved up under the last row shown so no empty band opens between them.
  TransformRef footerTransform;

  std::vector<engine::Ref<GameEndItem>> itemList;
  std::array<int, 4> scoreArr{20, 10, 5, 2};
  int selfScore = 0;

  void Init() override;
  void Show() override;
  void SetData();
  engine::Routine PlayAnimation();
  void ContinueOnClick();
  void AdDoubleGetOnClick();
  void AdCallback(bool isSuccess);

 private:
  void InitItem();
  void ShowPlayerInTitle(int place, int modelId);
  void PlaceFooter(size_t rowsShown);
};
