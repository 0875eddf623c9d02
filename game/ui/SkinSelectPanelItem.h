#pragma once
#include "data/PlayerDataParam.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "foundation/TransformRef.h"

/// One tile of the skin screen: a model's picture with its in-use mark, lock overlay and selection frame.
class SkinSelectPanelItem : public engine::Component {
 public:
  engine::Ref<engine::Image> skinImg;
  TransformRef curUseMarkGO;
  TransformRef lockLockMaskGO;
  TransformRef curSelectBoxGO;
  /// The badge of a model lent for a try.
  TransformRef tryBadgeGO;
  /// The tile's own button; a click selects the tile.
  engine::Ref<engine::Button> itemBtn;
  int id = 0;
  SkinItemState state = SkinItemState::Lock;

  void Awake() override;
  /// Shows model skinId; a model whose unlocking mission is finished becomes owned in the profile here.
  void SetData(int skinId);
  void SetSelect(bool isSelect);
  void ItemClick();
};
