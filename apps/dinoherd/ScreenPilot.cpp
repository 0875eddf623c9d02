/*
 * Works the game's menus as a player would, by sending touches to the centre of buttons. The taps
 * all end in Tap, which runs two frames, so the panel shown may differ after each one;
 * TourSkinScreen and CloseUnlockPopups therefore check it for themselves. Random draws decide what
 * is visited, so an added or removed draw shifts the later choices of a seed.
 */
#include "dinoherd/ScreenPilot.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "ui/MainPanel.h"
#include "ui/SettingPanel.h"
#include "ui/SkinSelectPanel.h"
#include "ui/UIManager.h"

namespace dinoherd {
namespace {
// The autopilot's screen choices come from their own stream, apart from the steering.
constexpr uint64_t kStreamSalt = 0x5c4ee9;
// Enough for every unlock a match can bring; more means a popup that does not close.
constexpr int kMostPopups = 16;

// Null when the panel, the path or the RectTransform is missing, so callers need just one check.
engine::RectTransform* RectIn(PanelType panel, std::string_view path) {
  BasePanel* root = UIManager::Instance()->GetPanel(panel);
  engine::Transform* found = root ? root->transform().Find(path) : nullptr;
  return found ? found->gameObject().GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

ScreenPilot::ScreenPilot(engine::Engine& engine, uint64_t seed) : engine_(engine), random_(seed ^ kStreamSalt) {}

PanelType ScreenPilot::Shown() const { return UIManager::Instance()->curUIPanelType; }

// A frameStep_, when set, takes the place of the engine's own frame and so has to run it itself if
// the game is to move on.
void ScreenPilot::RunFrame() {
  if (frameStep_) {
    frameStep_();
  } else {
    engine_.RunFrame();
  }
}

bool ScreenPilot::Tap(const engine::RectTransform& target) {
  if (!target.gameObject().ActiveInHierarchy()) return false;
  const glm::vec2 point = target.ScreenRect().Center();
  // A fresh id for each tap keeps it apart from the touches before it; the frame after the press
  // lets the game see the finger down before it lifts.
  const int finger = ++fingerId_;
  engine_.input().PressTouch(finger, point);
  RunFrame();
  engine_.input().ReleaseTouch(finger);
  RunFrame();
  return true;
}

bool ScreenPilot::TapIn(PanelType panel, std::string_view path) {
  engine::RectTransform* target = RectIn(panel, path);
  return target && Tap(*target);
}

bool ScreenPilot::TapButton(const engine::Ref<engine::Button>& button) {
  const engine::Button* target = button.Get();
  const auto* rect = target ? target->GetComponent<engine::RectTransform>() : nullptr;
  return rect && Tap(*rect);
}

// With frames at 3 it looks three times, running a frame after each miss, then makes a last try
// that returns false if the button is still hidden.
bool ScreenPilot::TapWhenShown(const engine::Ref<engine::Button>& button, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (button && button->gameObject().ActiveInHierarchy()) return TapButton(button);
    RunFrame();
  }
  return TapButton(button);
}

void ScreenPilot::VisitSideScreens() {
  MainPanel* main = MainPanel::Instance.Get();
  if (!main || Shown() != PanelType::MainPanel) return;
  if (random_.Range(0, 4) == 0 && TapButton(main->skinBtn)) TourSkinScreen();
  if (random_.Range(0, 5) == 0 && TapButton(main->settingBtn)) {
    if (auto* settings = dynamic_cast<SettingPanel*>(UIManager::Instance()->GetPanel(PanelType::SettingPanel))) {
      TapButton(settings->closeBtn);
    }
  }
}

void ScreenPilot::TourSkinScreen() {
  SkinSelectPanel* skins = SkinSelectPanel::Instance.Get();
  if (!skins || Shown() != PanelType::SkinSelectPanel) return;
  const int looks = random_.Range(1, 4);
  // Emptiness is checked each round because a tap runs frames in which the list may change.
  for (int i = 0; i < looks && !skins->itemList.empty(); ++i) {
    // The index is used unchecked, so Range must leave out its upper end.
    const int index = random_.Range(0, static_cast<int>(skins->itemList.size()));
    if (SkinSelectPanelItem* tile = skins->itemList[static_cast<size_t>(index)].Get()) {
      if (auto* rect = tile->GetComponent<engine::RectTransform>()) Tap(*rect);
    }
  }
  // At most one of these shows; a tap on a hidden one does nothing.
  if (random_.Range(0, 3) == 0) {
    TapIn(PanelType::SkinSelectPanel, "BtnContainer/CanUse");
    TapIn(PanelType::SkinSelectPanel, "BtnContainer/CanTry");
  } else if (random_.Range(0, 4) == 0) {
    TapIn(PanelType::SkinSelectPanel, "BtnContainer/Lock");
  }
  TapIn(PanelType::SkinSelectPanel, "CloseBtn");
}

int ScreenPilot::CloseUnlockPopups() {
  int closed = 0;
  // A popup that stays open costs at most 16 taps, or 32 frames.
  while (Shown() == PanelType::UnLockPanel && closed < kMostPopups) {
    if (!TapIn(PanelType::UnLockPanel, "Card/CloseBtn")) break;
    ++closed;
  }
  return closed;
}

}  // namespace dinoherd
