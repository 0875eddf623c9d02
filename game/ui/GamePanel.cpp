/*
 * Drives the in-match HUD from the guide screen to the time-out. Show resets the view and waits
 * for the start click, which starts the match and a countdown routine; at zero that routine hands
 * over to the result screen. In between, isDownTime lets Update run: labels move every frame,
 * while the ranking and edge markers refresh on every eleventh. Positions come from GameControl's
 * groupList, where entry 0 is the herd the markers are measured from and entry i + 1 belongs to
 * label or marker i.
 */
#include "ui/GamePanel.h"

#include <algorithm>
#include <cmath>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Util.h"
#include "services/AdManager.h"
#include "services/AudioManager.h"
#include "services/CollectInfoEvent.h"
#include "ui/AtlasManager.h"
#include "ui/TextFit.h"
#include "ui/UIManager.h"

namespace {
// Half extents, in the HUD's centred units, of the box CalculateItemPos clamps markers to: x
// within -310 to 310, y within -560 to 560.
constexpr float kHalfWidth = 310.0f;
constexpr float kHalfHeight = 560.0f;
// A herd whose leader is nearer than this to the player's, in world units, gets no edge marker.
constexpr float kMarkerDistance = 60.0f;
constexpr float kSelfLabelRise = 180.0f;
// At 60 frames a second this makes about 5.5 refreshes of the ranking and markers per second.
constexpr int kSlowUpdateFrames = 11;
// Index of the fourth ranking row, kept for a player outside the first three, and so also the
// number of rows for the leaders.
constexpr int kPlayerRow = 3;
// Markers keep this much more than their size between them along the band.
constexpr float kMarkerGap = 16.0f;

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->text = text;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

/// The herds of the match, largest first; equal sizes in no defined order.
std::vector<DinasourGroup*> SortedHerds() {
  std::vector<DinasourGroup*> herds;
  if (GameControl* control = GameControl::Instance()) {
    for (const auto& g : control->groupList) {
      if (g) herds.push_back(g.Get());
    }
  }
  // Sorts a copy, because the order of groupList itself pairs herds with their labels and markers.
  std::sort(herds.begin(), herds.end(),
            [](const DinasourGroup* a, const DinasourGroup* b) { return a->curMenberCount > b->curMenberCount; });
  return herds;
}

// A herd without a leader falls back to its initPos, so callers always get a point.
glm::vec3 LeaderPosition(const DinasourGroup& group) {
  const MemberDinasour* leader = group.leaderDinasour.Get();
  return leader ? leader->transform().Position() : group.initPos;
}

engine::RectTransform* RectOf(const engine::Transform* node) {
  return node ? node->gameObject().GetComponent<engine::RectTransform>() : nullptr;
}

/// A child's rectangle in its parent's units, for children that are neither turned nor scaled.
engine::Rect RectInParent(const engine::Transform& node) {
  // A node without a RectTransform gives an empty rectangle at its position. Example: corners
  // (-50, -20) and (50, 20) on a node at (100, 0) become (50, -20) and (150, 20).
  const engine::RectTransform* rect = RectOf(&node);
  const engine::Rect local = rect ? rect->LocalRect() : engine::Rect{};
  const glm::vec2 at(node.LocalPosition());
  return {local.min + at, local.max + at};
}

/// A screen pixel in the centred units the HUD content shares with its canvas.
glm::vec2 ContentPoint(const engine::Canvas& canvas, glm::vec3 screen) {
  return canvas.ScreenToCanvasPoint({screen.x, screen.y}) - canvas.Size() * 0.5f;
}
}  // namespace

void GamePanel::Init() {
  Instance = this;
  InitRankItem();
  InitPosItem();
  InitHerdLabels();
  if (engine::Button* button = startBtn.Get()) button->onClick.AddListener([this] { StarGameClick(); });
}

// Children without a GameRankItem are skipped, so a row's index in the list, not among the
// children, decides what it shows.
void GamePanel::InitRankItem() {
  rankItemList.clear();
  if (engine::Transform* container = rankItemContainer.Get()) {
    for (int i = 0; i < container->ChildCount(); ++i) {
      if (auto* row = container->GetChild(i)->gameObject().GetComponent<GameRankItem>()) rankItemList.emplace_back(row);
    }
  }
  // With fewer rows UpdateRankInfo still fills those it has, but a player outside the first three
  // is then not listed.
  if (rankItemList.size() <= kPlayerRow) engine::Log::Error("GamePanel needs at least 4 ranking rows");
}

void GamePanel::InitPosItem() {
  posItemList.clear();
  if (engine::Transform* container = posItemContainer.Get()) {
    for (int i = 0; i < container->ChildCount(); ++i) {
      if (auto* m = container->GetChild(i)->gameObject().GetComponent<DinasourPosItem>()) posItemList.emplace_back(m);
    }
  }
}

void GamePanel::InitHerdLabels() {
  herdLabelList.clear();
  if (engine::Transform* container = herdLabelContainer.Get()) {
    for (int i = 0; i < container->ChildCount(); ++i) {
      if (auto* label = container->GetChild(i)->gameObject().GetComponent<HerdLabelItem>()) {
        herdLabelList.emplace_back(label);
      }
    }
  }
}

void GamePanel::Show() {
  BasePanel::Show();
  // What the last match left on screen goes: a tip whose routine ended with the panel's hiding, and
  // markers that would otherwise point from old places until the first refresh, 11 frames in.
  if (engine::Transform* tips = tipsTransform.Get()) tips->gameObject().SetActive(false);
  for (const auto& marker : posItemList) {
    if (marker) marker->gameObject().SetActive(false);
  }
  // The full time is only displayed here; curLeftSecond is set when the countdown starts.
  SetText(downTimeTxt, Util::SecondsToTimeStr(MaxTimeSecond));
  SetActive(guideGO, true);
  SetActive(contentGO, false);
  if (engine::GameObject* hand = handGO.Get()) {
    auto& tweens = gameObject().engine().Get<engine::TweenService>();
    // The hand's tween loops without end, so one left from an earlier Show must stop before the
    // hand is put back, or two would move it at once.
    tweens.StopTarget(hand->transform());
    hand->transform().SetLocalPosition({-79.0f, -440.0f, 0.0f});
    tweens.MoveLocal(hand->transform(), {164.0f, -309.0f, 0.0f}, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  AdManager::Instance()->PlayerBannerAD(AdType::GamePanel);
}

void GamePanel::StarGameClick() {
  if (GameControl* control = GameControl::Instance()) control->StartGame();
  if (WanderDinasourGenerator* generator = WanderDinasourGenerator::Instance()) generator->StartGenerate();
  SetActive(guideGO, false);
  SetActive(contentGO, true);
  // A countdown already running is left alone; starting again would reset the kills and the time
  // in mid-match.
  if (!isDownTime) StartDownTime();
  CollectInfoEvent::SendEvent(CollectEventType::GamePanelStartClick);
}

void GamePanel::StartDownTime() {
  isDownTime = true;
  if (UIManager* ui = UIManager::Find()) uiCamera = ui->uiCamera;
  killCount = 0;
  SetText(killCountTxt, "0");
  // Must be set before the routine starts, since the routine's loop reads it first.
  curLeftSecond = MaxTimeSecond;
  SetText(selfNameTxt, PlayerData::Instance()->NickName().value_or(""));
  GameControl* control = GameControl::Instance();
  if (DinasourGroup* self = control ? control->selfGroup.Get() : nullptr) {
    SetText(selfCountTxt, std::to_string(self->curMenberCount));
  }
  StartRoutine("IEDownTime", IEDownTime());
}

// Shows the seconds left, waits one second, then counts down. The last number shown is 1, and
// EndDownTime runs a second later; a start value of 0 ends the match at once.
engine::Routine GamePanel::IEDownTime() {
  while (curLeftSecond > 0) {
    SetText(downTimeTxt, Util::SecondsToTimeStr(curLeftSecond));
    // Each of these values is met once per countdown, because the count falls in steps of one.
    if (curLeftSecond == 60 || curLeftSecond == 30 || curLeftSecond == 10 || curLeftSecond == 5) {
      ShowTips("剩余时间: " + std::to_string(curLeftSecond) + "S");
      AudioManager::Instance()->PlaySound(SoundName::Click2);
    }
    co_await engine::WaitSeconds(1.0);
    curLeftSecond -= 1;
  }
  EndDownTime();
}

// The flag drops first so Update stops touching the HUD. The match is stopped before the result
// screen opens, as that screen ranks the herds by the sizes it finds.
void GamePanel::EndDownTime() {
  isDownTime = false;
  if (GameControl* control = GameControl::Instance()) control->StopGame();
  if (UIManager* ui = UIManager::Find()) {
    ui->HidePanel();
    ui->ShowPanel(PanelType::GameEndPanel);
  }
}

void GamePanel::ShowTips(const std::string& str) { StartRoutine("IEShowTips", IEShowTips(str)); }

// The text is taken by value so that it lives in the coroutine's own frame and does not depend on
// the caller's string.
engine::Routine GamePanel::IEShowTips(std::string str) {
  // A long herd name is shortened rather than wrapped out of the banner.
  if (engine::Text* label = tipsTxt.Get()) {
    const auto* rect = label->GetComponent<engine::RectTransform>();
    label->text = rect ? FitEachLine(str, label->fontSize, rect->Size().x) : str;
  }
  if (engine::Transform* tips = tipsTransform.Get()) {
    tips->gameObject().SetActive(true);
    // Starts from nothing and grows to full size in 0.1 s; OutBack overshoots slightly before it
    // settles.
    tips->SetLocalScale(glm::vec3(0.0f));
    gameObject()
        .engine()
        .Get<engine::TweenService>()
        .ScaleLocal(*tips, glm::vec3(1.0f), 0.1f)
        .SetEase(engine::Ease::OutBack);
  }
  co_await engine::WaitSeconds(2.0);
  // The reference is read again because the object may have gone during the two-second wait.
  if (engine::Transform* tips = tipsTransform.Get()) tips->gameObject().SetActive(false);
}

void GamePanel::AddKillCount() {
  killCount += 1;
  SetText(killCountTxt, std::to_string(killCount));
}

// Lets the next start click begin a countdown after a match that ended early; with the flag still
// set, StarGameClick would skip StartDownTime. Kills and time are reset there, not here.
void GamePanel::Reset() { isDownTime = false; }

void GamePanel::Update() {
  if (!isDownTime) return;
  // The player's own label moves first, because UpdateHerdLabels blocks the rectangle it occupies
  // for the other labels.
  UpdateSelfItemPos();
  UpdateHerdLabels();
  frameIndex += 1;
  if (frameIndex >= kSlowUpdateFrames) {
    frameIndex = 0;
    UpdateRankInfo();
    UpdatePosItem();
  }
}

// Eases the player's label toward a point 180 units above the leader's place on screen, then keeps
// it inside the label area.
void GamePanel::UpdateSelfItemPos() {
  GameControl* control = GameControl::Instance();
  DinasourGroup* self = control ? control->selfGroup.Get() : nullptr;
  engine::Transform* label = selfItemTransform.Get();
  engine::Camera* arenaCamera = engine::Camera::Main(gameObject().engine());
  auto* labelRect = label ? label->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  engine::Canvas* canvas = labelRect ? labelRect->RootCanvas() : nullptr;
  if (!self || !arenaCamera || !canvas) return;
  const glm::vec3 s = arenaCamera->WorldToScreenPoint(LeaderPosition(*self));
  // Canvas units from its lower-left corner, moved to the centred frame the HUD content shares.
  const glm::vec2 w = canvas->ScreenToCanvasPoint({s.x, s.y}) - canvas->Size() * 0.5f;
  const glm::vec3 target(w.x, w.y + kSelfLabelRise, 0.0f);
  // Covers a share of the remaining way: about a sixth per frame at 60 frames a second. The cap at
  // 1 keeps a frame longer than 0.1 s from overshooting the target.
  const float t = std::min(gameObject().engine().time().DeltaTime() * 10.0f, 1.0f);
  glm::vec3 at = glm::mix(label->LocalPosition(), target, t);
  // Near the screen's edge the label stays whole and off the bands of the ranking and the markers.
  if (engine::Transform* area = labelArea.Get()) {
    labelPlacer_.Begin(RectInParent(*area));
    // Applied after the easing, so the position shown is inside the area even while the target
    // lies beyond it.
    at = glm::vec3(labelPlacer_.Inside(glm::vec2(at), labelRect->Size()), at.z);
  }
  label->SetLocalPosition(at);
  SetText(selfCountTxt, std::to_string(self->curMenberCount));
}

// Labels the living rival herds on screen. Each label is placed afresh every frame by the placer
// shared with UpdateSelfItemPos, which is why Begin comes first.
void GamePanel::UpdateHerdLabels() {
  GameControl* control = GameControl::Instance();
  engine::Camera* arenaCamera = engine::Camera::Main(gameObject().engine());
  const engine::RectTransform* containerRect = RectOf(herdLabelContainer.Get());
  const engine::Canvas* canvas = containerRect ? containerRect->RootCanvas() : nullptr;
  engine::Transform* area = labelArea.Get();
  if (!control || !arenaCamera || !canvas || !area) return;
  labelPlacer_.Begin(RectInParent(*area));
  if (engine::Transform* self = selfItemTransform.Get()) labelPlacer_.Block(RectInParent(*self));
  // The canvas's upper right corner in pixels, the upper bound for the on-screen test below.
  const glm::vec2 screen = canvas->CanvasToScreenPoint(canvas->Size());
  for (size_t i = 0; i < herdLabelList.size(); ++i) {
    HerdLabelItem* label = herdLabelList[i].Get();
    if (!label) continue;
    // Label 0 takes groupList entry 1, since entry 0 is the player's herd with a label of its own;
    // a label beyond the list gets no herd.
    const DinasourGroup* herd = i + 1 < control->groupList.size() ? control->groupList[i + 1].Get() : nullptr;
    // The substitute -1 fails the test z > 0, so a missing herd counts as off screen.
    const glm::vec3 feet = herd ? arenaCamera->WorldToScreenPoint(LeaderPosition(*herd)) : glm::vec3(-1.0f);
    const bool onScreen = feet.z > 0.0f && feet.x >= 0.0f && feet.y >= 0.0f && feet.x <= screen.x && feet.y <= screen.y;
    std::optional<glm::vec2> place;
    if (herd && !herd->isDead && onScreen) {
      // Visibility is judged at the leader's feet, but the label is anchored kHerdLabelHeight
      // above them.
      const glm::vec3 head = arenaCamera->WorldToScreenPoint(LeaderPosition(*herd) + glm::vec3(0, kHerdLabelHeight, 0));
      const engine::RectTransform* rect = RectOf(&label->transform());
      const glm::vec2 size = rect ? rect->Size() : glm::vec2(0.0f);
      place = labelPlacer_.Place(ContentPoint(*canvas, head), size, size + kHerdLabelDriftSlack);
    }
    // An empty place covers a missing, dead or off-screen herd as well as a label the placer found
    // no room for. Past the next line herd is not null, because a place is only set for an
    // existing herd.
    label->gameObject().SetActive(place.has_value());
    if (!place) continue;
    label->SetData(herd->curMenberCount, herd->groupId);
    label->transform().SetLocalPosition(glm::vec3(*place, 0.0f));
  }
}

// Rows 0 to 2 show the three largest herds. The fourth shows the player's herd with its real rank:
// a player in fifth place appears there as 5.
void GamePanel::UpdateRankInfo() {
  const std::vector<DinasourGroup*> herds = SortedHerds();
  int selfIndex = -1;
  for (size_t i = 0; i < herds.size(); ++i) {
    const DinasourGroup& herd = *herds[i];
    if (i < kPlayerRow && i < rankItemList.size()) {
      if (GameRankItem* row = rankItemList[i].Get()) {
        row->SetData(static_cast<int>(i) + 1, herd.curMenberCount, herd.nickName, herd.groupId);
        row->SetColor(herd.groupId);
        if (herd.isPlayer) ShowSkinInUse(*row, herd.modelId);
      }
    }
    if (herd.isPlayer) selfIndex = static_cast<int>(i);
  }
  GameRankItem* own = rankItemList.size() > kPlayerRow ? rankItemList[kPlayerRow].Get() : nullptr;
  if (!own) return;
  // The player is already listed among the first three, so the fourth row would only repeat the
  // entry.
  if (selfIndex >= 0 && selfIndex < kPlayerRow) {
    own->gameObject().SetActive(false);
    return;
  }
  own->gameObject().SetActive(true);
  if (selfIndex < 0) return;
  const DinasourGroup& self = *herds[static_cast<size_t>(selfIndex)];
  own->SetData(selfIndex + 1, self.curMenberCount, self.nickName, self.groupId);
  own->SetColor(self.groupId);
  ShowSkinInUse(*own, self.modelId);
}

void GamePanel::ShowSkinInUse(GameRankItem& row, int modelId) {
  // The player's row shows the model the herd wears, not the plain slot icon every skin would share.
  if (engine::Image* icon = row.dinasourImg.Get()) {
    icon->SetSprite(AtlasManager::Instance()->GetSprite(ModelData::Instance()->GetSkinSpriteName(modelId)));
  }
}

// Points a marker at each living rival far enough away. Every marker first gets its place on the
// box from CalculateItemPos; where a band exists, FanMarkers then shifts the drawn parts apart
// along it.
void GamePanel::UpdatePosItem() {
  GameControl* control = GameControl::Instance();
  if (!control || control->groupList.empty() || !control->groupList[0]) return;
  const glm::vec3 p = LeaderPosition(*control->groupList[0].Get());
  const size_t herdCount = control->groupList.size();
  const std::optional<MarkerBand> band = MarkerPath();
  // Rebuilt on each refresh, so markers hidden this time take no room on the band.
  fanSlots_.clear();
  for (size_t k = 1; k < herdCount && k - 1 < posItemList.size(); ++k) {
    DinasourPosItem* marker = posItemList[k - 1].Get();
    const DinasourGroup* herd = control->groupList[k].Get();
    if (!marker) continue;
    const glm::vec3 d = herd ? LeaderPosition(*herd) - p : glm::vec3(0.0f);
    // A missing herd, a dead one and one close by share this exit; d is zero for a missing herd,
    // so nothing is read through the null pointer.
    if (!herd || herd->isDead || glm::length(d) < kMarkerDistance) {
      marker->gameObject().SetActive(false);
      continue;
    }
    marker->gameObject().SetActive(true);
    // The ground plane is x and z in the world, so world z becomes the screen's vertical axis.
    const glm::vec3 dir(d.x, d.z, 0.0f);
    marker->SetData(herd->curMenberCount, dir);
    marker->SetColor(herd->groupId);
    marker->transform().SetLocalPosition(CalculateItemPos(dir));
    // The direction itself, not that clamped place, says where along the band the marker belongs.
    if (band) fanSlots_.push_back({band->PlaceOf(glm::vec2(dir)), static_cast<int>(k - 1)});
  }
  // Hides markers without a herd: with 6 herds, markers 0 to 4 are in use and hiding starts at
  // index 5.
  for (size_t i = herdCount > 0 ? herdCount - 1 : 0; i < posItemList.size(); ++i) {
    if (DinasourPosItem* marker = posItemList[i].Get()) marker->gameObject().SetActive(false);
  }
  if (band) FanMarkers(*band);
}

// The larger side of the first marker stands for all of them; without a marker or its rectangle
// the size is 0.
float GamePanel::MarkerSize() const {
  const DinasourPosItem* first = posItemList.empty() ? nullptr : posItemList[0].Get();
  const engine::RectTransform* rect = first ? RectOf(&first->transform()) : nullptr;
  return rect ? std::max(rect->Size().x, rect->Size().y) : 0.0f;
}

// Without a band object there is no path, and UpdatePosItem leaves the drawn parts unshifted.
std::optional<MarkerBand> GamePanel::MarkerPath() const {
  engine::Transform* band = markerBand.Get();
  if (!band) return std::nullopt;
  return MarkerBand(RectInParent(*band), MarkerSize());
}

void GamePanel::FanMarkers(const MarkerBand& path) {
  // The spacing asked for is the marker size plus the gap: 80 units wide gives 96 from centre to
  // centre.
  FanOut(fanSlots_, path.Length(), MarkerSize() + kMarkerGap);
  for (const FanSlot& slot : fanSlots_) {
    // The slot carries its marker's index, so the order of fanSlots_ does not matter. The marker
    // was checked for null before its slot was added.
    DinasourPosItem& marker = *posItemList[static_cast<size_t>(slot.marker)].Get();
    if (engine::Transform* body = marker.bodyTransform.Get()) {
      // The body is a child of the marker, so it needs the difference: a marker at (310, 200) and
      // a path point (290, 180) give (-20, -20).
      const glm::vec2 offset = path.PointAt(slot.place) - glm::vec2(marker.transform().LocalPosition());
      body->SetLocalPosition(glm::vec3(offset, 0.0f));
    }
  }
}

// Scales dir until its longer component reaches the box, then clamps the other. Example: (10, -40)
// has k = 560 / 40 = 14 and lands at (140, -560).
glm::vec3 GamePanel::CalculateItemPos(glm::vec3 dir) {
  // A zero direction would divide by zero below, so it gets the upper right corner.
  if (dir == glm::vec3(0.0f)) {
    engine::Log::Info("CalculateItem");
    return {kHalfWidth, kHalfHeight, 0.0f};
  }
  const float k = std::abs(std::abs(dir.x) > std::abs(dir.y) ? kHalfWidth / dir.x : kHalfHeight / dir.y);
  const glm::vec3 v = dir * k;
  // The box is taller than wide, so a steep diagonal can leave it sideways: (40, 40) scales to
  // (560, 560) and is clamped to (310, 560).
  return {std::clamp(v.x, -kHalfWidth, kHalfWidth), std::clamp(v.y, -kHalfHeight, kHalfHeight), v.z};
}
