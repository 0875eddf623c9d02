#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/TransformRef.h"
#include "ui/BasePanel.h"
#include "ui/DinasourPosItem.h"
#include "ui/GameRankItem.h"
#include "ui/HerdLabelItem.h"
#include "ui/LabelPlacer.h"
#include "ui/MarkerBand.h"

/// The in-match HUD: a guide until the start tap, then the countdown, kill count, live ranking, the
/// player's floating size label and edge markers for far rivals.
class GamePanel : public BasePanel {
 public:
  static constexpr int MaxTimeSecond = 90;
  /// A rival's size label wishes to stand this high above its leader's feet, in world units, so it tracks
  /// the body's size on screen.
  static constexpr float kHerdLabelHeight = 7.0f;
  /// Moved off a taken place, a rival's size label goes at most its own size and this much further
  /// (canvas units): further off, it would name whatever it floats beside.
  static constexpr float kHerdLabelDriftSlack = 8.0f;
  static inline engine::Ref<GamePanel> Instance;

  engine::Ref<engine::Text> downTimeTxt;
  engine::Ref<engine::Text> killCountTxt;
  engine::Ref<engine::Text> tipsTxt;
  TransformRef tipsTransform;
  engine::Ref<engine::Text> selfCountTxt;
  engine::Ref<engine::Text> selfNameTxt;
  TransformRef selfItemTransform;
  TransformRef rankItemContainer;
  TransformRef posItemContainer;
  engine::Ref<engine::GameObject> guideGO;
  engine::Ref<engine::GameObject> handGO;
  engine::Ref<engine::GameObject> contentGO;
  /// The guide's start button; a click calls StarGameClick.
  engine::Ref<engine::Button> startBtn;
  /// The rectangle, in the marker container's units, that the edge markers' centres travel round.
  TransformRef markerBand;
  /// Where floating labels stay, in the content's units: clear of the top band and the markers' band.
  TransformRef labelArea;
  /// Parent of the rival size labels; label k belongs to the herd at position k + 1 of the herd list.
  TransformRef herdLabelContainer;

  int curLeftSecond = 0;
  bool isDownTime = false;
  engine::Ref<engine::Camera> uiCamera;
  int killCount = 0;
  std::vector<engine::Ref<GameRankItem>> rankItemList;
  std::vector<engine::Ref<DinasourPosItem>> posItemList;
  std::vector<engine::Ref<HerdLabelItem>> herdLabelList;
  int frameIndex = 0;

  void Init() override;
  void Show() override;
  void Update() override;

  void StarGameClick();
  void StartDownTime();
  void EndDownTime();
  engine::Routine IEDownTime();
  engine::Routine IEShowTips(std::string str);
  void ShowTips(const std::string& str);
  void AddKillCount();
  void Reset();

  void UpdateRankInfo();
  void UpdateSelfItemPos();
  void UpdatePosItem();
  /// Each living rival whose leader is on screen gets its size label over the leader, clear of the
  /// player's label and of each other.
  void UpdateHerdLabels();
  /// Where the ray from the centre along dir leaves the 620x1120 marker rectangle.
  static glm::vec3 CalculateItemPos(glm::vec3 dir);

 private:
  void InitRankItem();
  void InitPosItem();
  void InitHerdLabels();
  /// Moves the drawn part of each shown marker to its place in the band, fanned out from its neighbours.
  void FanMarkers(const MarkerBand& path);
  /// The band the markers' centres travel, from the template; nothing without one.
  std::optional<MarkerBand> MarkerPath() const;
  float MarkerSize() const;
  void ShowSkinInUse(GameRankItem& row, int modelId);

  std::vector<FanSlot> fanSlots_;  // reused by every refresh
  LabelPlacer labelPlacer_;
};
