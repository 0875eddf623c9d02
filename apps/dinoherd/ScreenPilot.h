#pragma once
// A player's finger on the screens: it finds a button by its place in a panel's template and taps the
// middle of the button's rectangle on screen, down on one frame and up on the next. Nothing is called
// directly: whatever the button does is what a real tap would do.
#include <functional>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "ui/PanelType.h"

namespace engine {
class Engine;
class RectTransform;
}  // namespace engine

namespace dinoherd {

class ScreenPilot {
 public:
  ScreenPilot(engine::Engine& engine, uint64_t seed);

  /// Replaces how one frame runs (a window draws it too).
  void SetFrameStep(std::function<void()> step) { frameStep_ = std::move(step); }
  /// The screen on top of the panel stack.
  PanelType Shown() const;
  /// Taps target where it is on screen; false (no tap) when it is not shown.
  bool Tap(const engine::RectTransform& target);
  /// Taps the object at path below panel's root; false when it is missing or not shown.
  bool TapIn(PanelType panel, std::string_view path);
  /// Taps a panel's button; false when it is missing or not shown.
  bool TapButton(const engine::Ref<engine::Button>& button);
  /// Waits up to frames frames for the button to show (an entry animation), then taps it.
  bool TapWhenShown(const engine::Ref<engine::Button>& button, int frames);
  /// From the main screen, now and then: a look at the skin screen or the settings popup, and back.
  void VisitSideScreens();
  /// On the skin screen: looks at a few tiles, now and then takes a usable one or asks to try a locked
  /// one, then closes the screen.
  void TourSkinScreen();
  /// Closes unlock popups until none is on top; returns how many it closed.
  int CloseUnlockPopups();

 private:
  void RunFrame();

  engine::Engine& engine_;
  engine::Random random_;
  std::function<void()> frameStep_;
  int fingerId_ = 100;  // apart from the steering finger's ids
};

}  // namespace dinoherd
