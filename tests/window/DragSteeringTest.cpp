// A drag with the mouse in the window steers the player's herd as the same drag on a touch screen does:
// the window's events go through the event pump into the engine's touches, with SDL's top-down y turned
// into the screen's bottom-up one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <glm/glm.hpp>
#include <memory>
#include <ostream>
#include <string>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "common/TestWorld.h"
#include "common/VirtualDisplay.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "dinoherd/ScreenPilot.h"
#include "engine/assets/SceneManager.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Window.h"
#include "ui/GamePanel.h"
#include "ui/MainPanel.h"
#include "ui/UIManager.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The system's GL driver and D-Bus keep allocations made while the window opens and closes; the driver
// is unloaded by exit, so the leak checker cannot name them. The game's own allocations stay checked.
#if defined(__SANITIZE_ADDRESS__)
using DriverAllocations = __lsan::ScopedDisabler;
#else
struct DriverAllocations {};
#endif

// The drag starts where a thumb rests, in the lower half of the screen (pixels from the lower left).
constexpr glm::vec2 kPress{270.0f, 300.0f};
// The herd turns toward a new heading within about half a second.
constexpr int kTurnFrames = 45;
constexpr int kMeasureFrames = 60;

enum class Feed { WindowMouse, Touch };

struct Drag {
  const char* name;
  glm::vec2 screen;  // the finger's way on screen, x right, y up
  glm::vec2 world;   // the expected heading on the ground, as (x, z)
  friend std::ostream& operator<<(std::ostream& out, const Drag& drag) { return out << drag.name; }
};

float AngleDegrees(glm::vec2 a, glm::vec2 b) {
  const float cosine = glm::dot(glm::normalize(a), glm::normalize(b));
  return glm::degrees(std::acos(glm::clamp(cosine, -1.0f, 1.0f)));
}

/// The game's window on an Xvfb; each run gets a fresh engine with its own event pump on it.
class DragSteering : public ::testing::TestWithParam<Drag> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.Running()) << "Xvfb did not start (scripts/install-deps installs it)";
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", display_.Name().c_str(), 1);
    engine::WindowProblem problem;
    std::string reason;
    [[maybe_unused]] DriverAllocations unchecked;
    window_ = engine::Window::Open({}, problem, reason);
    ASSERT_TRUE(window_) << reason;
  }

  void TearDown() override {
    [[maybe_unused]] DriverAllocations unchecked;
    window_.reset();
  }

  /// Starts a seeded match from the main screen, drags from kPress by the drag's way through feed, and
  /// returns how far the player's herd leader went on the ground (x, z) once it had turned.
  glm::vec2 Steer(Feed feed, glm::vec2 way) {
    test::TestWorld world({.seed = 5});
    engine::EventPump pump(world.engine(), *window_);
    auto frame = [&] {
      pump.Pump();
      world.Step();
    };
    EXPECT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
    GameControl* control = world.engine().FindObjectOfType<GameControl>();
    if (!control) return {};
    control->groupCount = 3;
    for (int i = 0; i < 30 && UIManager::Instance()->curUIPanelType != PanelType::MainPanel; ++i) frame();
    dinoherd::ScreenPilot pilot(world.engine(), 1);
    pilot.SetFrameStep(frame);
    EXPECT_TRUE(pilot.TapButton(MainPanel::Instance->startBtn));
    EXPECT_TRUE(pilot.TapButton(GamePanel::Instance->startBtn));
    EXPECT_TRUE(control->MatchRunning());
    if (!control->MatchRunning()) return {};

    const int height = world.engine().screen().height;
    Press(feed, world.engine(), height, kPress);
    frame();
    Move(feed, world.engine(), height, kPress + way);
    for (int i = 0; i < kTurnFrames; ++i) frame();
    const glm::vec3 before = Leader(*control);
    for (int i = 0; i < kMeasureFrames; ++i) frame();
    const glm::vec3 after = Leader(*control);
    return {after.x - before.x, after.z - before.z};
  }

  std::unique_ptr<engine::Window> window_;

 private:
  static glm::vec3 Leader(const GameControl& control) {
    const DinasourGroup* herd = control.selfGroup.Get();
    const MemberDinasour* leader = herd ? herd->leaderDinasour.Get() : nullptr;
    return leader ? leader->transform().Position() : glm::vec3(0.0f);
  }

  // The window's pixels run top-down from its upper left; the screen's bottom-up.
  SDL_Event MouseEvent(uint32_t type, int height, glm::vec2 screen) const {
    SDL_Event event{};
    event.type = type;
    const int x = static_cast<int>(screen.x), y = height - static_cast<int>(screen.y);
    if (type == SDL_MOUSEMOTION) {
      event.motion.windowID = SDL_GetWindowID(window_->Handle());
      event.motion.state = SDL_BUTTON_LMASK;
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = SDL_GetWindowID(window_->Handle());
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = SDL_PRESSED;
      event.button.clicks = 1;
      event.button.x = x;
      event.button.y = y;
    }
    return event;
  }

  void Press(Feed feed, engine::Engine& engine, int height, glm::vec2 screen) {
    if (feed == Feed::Touch) return engine.input().PressTouch(engine::EventPump::kMouseFinger, screen);
    SDL_Event event = MouseEvent(SDL_MOUSEBUTTONDOWN, height, screen);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  void Move(Feed feed, engine::Engine& engine, int height, glm::vec2 screen) {
    if (feed == Feed::Touch) return engine.input().MoveTouch(engine::EventPump::kMouseFinger, screen);
    SDL_Event event = MouseEvent(SDL_MOUSEMOTION, height, screen);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  test::VirtualDisplay display_;
};

TEST_P(DragSteering, TheMouseSteersTheHerdLikeATouch) {
  const Drag& drag = GetParam();
  const glm::vec2 byMouse = Steer(Feed::WindowMouse, drag.screen);
  const glm::vec2 byTouch = Steer(Feed::Touch, drag.screen);
  ASSERT_GT(glm::length(byTouch), 1.0f) << "the herd moved";
  EXPECT_LT(AngleDegrees(byTouch, drag.world), 20.0f) << byTouch.x << ", " << byTouch.y;
  ASSERT_GT(glm::length(byMouse), 1.0f) << "the herd moved";
  EXPECT_LT(AngleDegrees(byMouse, byTouch), 3.0f) << byMouse.x << ", " << byMouse.y;
  EXPECT_NEAR(glm::length(byMouse), glm::length(byTouch), 0.05f * glm::length(byTouch));
}

// Screen right steers toward world +x and screen up toward world +z.
INSTANTIATE_TEST_SUITE_P(Drags, DragSteering,
                         ::testing::Values(Drag{"Right", {120, 0}, {1, 0}}, Drag{"Left", {-120, 0}, {-1, 0}},
                                           Drag{"DownRight", {90, -90}, {1, -1}}, Drag{"UpLeft", {-90, 90}, {-1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
