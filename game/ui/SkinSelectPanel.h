#pragma once
// The skin screen: one tile per model in a grid of three columns, the selected model previewed on the
// player's herd, the unlocking mission of a locked model, and a one-match try after a video.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/TransformRef.h"
#include "ui/BasePanel.h"
#include "ui/ProgressBarNoMask.h"
#include "ui/SkinInfoState.h"
#include "ui/SkinSelectPanelItem.h"

namespace engine {
class ObjectPool;
}

class SkinSelectPanel : public BasePanel {
 public:
  static constexpr const char* kItemPoolName = "UIItemPool";
  static constexpr const char* kItemTemplateName = "SkinSelectPanelItem";
  static inline engine::Ref<SkinSelectPanel> Instance;

  TransformRef itemContainer;
  /// One child per SkinInfoState value, in its order.
  TransformRef btnContainer;
  engine::Ref<engine::Text> descTxt;
  engine::Ref<engine::Text> progressTxt;
  engine::Ref<engine::Text> canTryCountTxt;
  engine::Ref<ProgressBarNoMask> missionProgress;
  TransformRef unLockTransform;
  engine::Ref<engine::Button> closeBtn;

  const glm::vec3 initPos{-238.0f, -180.0f, 0.0f};
  /// Next column; each column also sits 41 higher than the one before.
  const glm::vec3 xLenVec{248.0f, 41.0f, 0.0f};
  const glm::vec3 yLenVec{0.0f, -212.0f, 0.0f};

  std::vector<engine::Ref<SkinSelectPanelItem>> itemList;
  engine::ObjectPool* itemPool = nullptr;  // only while the tiles are made
  engine::Ref<SkinSelectPanelItem> curSelectItem;

  void Init() override;
  /// Makes one tile per model, once.
  void InitItem();
  void Show() override;
  void Hide() override;
  /// Refreshes every tile, selects skinId's, shows its action button, preview and mission.
  void SelectSkin(int skinId);

  void CloseOnClick();
  void UseOnClick();
  void AdTryOnClick();
  /// Any result grants the try.
  void SkinTryAdCallback(bool isSuccess);
  /// Once per match end: spends a try of the model in use; the last one locks it again.
  void UseTryCount();

  /// The anchored position of the tile of model skinId.
  glm::vec3 ItemPosition(int skinId) const;

 private:
  void WireButtons();
  void ShowActionButton(SkinInfoState shown);
  void ShowMission(int skinId);
  static void PreviewModel(int modelId);
};
