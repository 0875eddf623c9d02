/*
 * Each Pump call drains SDL's event queue and passes on what it finds: pointer positions and
 * presses to Input, size changes to the engine's Screen, focus changes to the pause notification.
 * Positions go through ScreenPoint, which subtracts the area corner that MatchScreen last stored,
 * so the screen has to be matched before pointer events are handled. Window and SDL quit events
 * set quit_ directly, while SIGINT and SIGTERM only raise a process-wide flag that Pump reads once
 * the queue is empty.
 */
#include "engine/platform/EventPump.h"

#include <SDL.h>

#include <csignal>

#include "engine/core/Engine.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Window.h"

namespace engine {
namespace {

// A signal handler may portably write a volatile sig_atomic_t, which is why this is neither a bool
// nor a member.
volatile std::sig_atomic_t quitSignal = 0;

extern "C" void OnQuitSignal(int) { quitSignal = 1; }

// SDL numbers buttons from 1 (left, middle, right); the engine's Input has left 0, right 1, middle 2.
int EngineButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// SDL's window points run top-down over the whole window; the engine's screen pixels bottom-up from
// the corner of the game's area inside it. fx, fy are fractions of the window's width and height.
glm::vec2 ScreenPoint(Engine& engine, const Window& window, float fx, float fy) {
  const glm::vec2 drawable(window.DrawableSize());
  const Screen& screen = engine.screen();
  // In a 1920 by 1080 window the area is 608 wide and starts at x 656, so the fractions (0.5,
  // 0.25) give (304, 810). Points over the bars are not clamped: they come out negative or beyond
  // the area's size.
  return {fx * drawable.x - static_cast<float>(screen.x), (1.0f - fy) * drawable.y - static_cast<float>(screen.y)};
}

glm::vec2 MousePoint(Engine& engine, const Window& window, int x, int y) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window.Handle(), &width, &height);
  // SDL reports the mouse in window points, which differ from drawable pixels on a high-DPI
  // display, so it is turned into a fraction first. A zero-sized window gives 0 instead of a
  // division by zero.
  const float fx = width > 0 ? static_cast<float>(x) / static_cast<float>(width) : 0.0f;
  const float fy = height > 0 ? static_cast<float>(y) / static_cast<float>(height) : 0.0f;
  return ScreenPoint(engine, window, fx, fy);
}

// Touch fingers above the mouse's own id.
int TouchFinger(SDL_FingerID id) { return 1 + static_cast<int>(static_cast<uint64_t>(id) % 1000000u); }

}  // namespace

EventPump::EventPump(Engine& engine, Window& window) : engine_(engine), window_(window) {
  // Cleared before the handlers go in, so a signal that arrives straight after them is not wiped
  // out.
  quitSignal = 0;
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
  MatchScreen();
}

EventPump::~EventPump() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

void EventPump::MatchScreen() {
  const ScreenArea area = FitPortrait(window_.DrawableSize());
  Screen& screen = engine_.screen();
  screen.x = area.origin.x;
  screen.y = area.origin.y;
  screen.width = area.size.x;
  screen.height = area.size.y;
}

bool EventPump::Pump() {
  Input& input = engine_.input();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window.event);
        break;
      case SDL_MOUSEMOTION:
        // SDL also reports touches as made-up mouse events under this id; the finger cases below
        // handle them, and taking both would press twice.
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        input.SetMousePosition(MousePoint(engine_, window_, event.motion.x, event.motion.y));
        // The motion event carries the held buttons, so the mouse drags its touch only while the
        // left one is down.
        if (event.motion.state & SDL_BUTTON_LMASK) input.MoveTouch(kMouseFinger, input.MousePosition());
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const glm::vec2 point = MousePoint(engine_, window_, event.button.x, event.button.y);
        input.SetMousePosition(point);
        const int button = EngineButton(event.button.button);
        if (button >= 0) input.SetMouseButton(button, down);
        // Only the left button doubles as a touch; unmapped buttons (-1) leave here too, having
        // moved the pointer but set no button.
        if (button != 0) break;
        if (down) {
          input.PressTouch(kMouseFinger, point);
        } else {
          input.ReleaseTouch(kMouseFinger);
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window already, so MousePoint's division
        // is not needed.
        const glm::vec2 point = ScreenPoint(engine_, window_, event.tfinger.x, event.tfinger.y);
        const int finger = TouchFinger(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN) input.PressTouch(finger, point);
        if (event.type == SDL_FINGERMOTION) input.MoveTouch(finger, point);
        if (event.type == SDL_FINGERUP) input.ReleaseTouch(finger);
        break;
      }
      default:
        break;
    }
  }
  // Checked after the loop, so a signal counts even when no event was waiting. Nothing sets quit_
  // back to false, so later calls keep returning false.
  if (quitSignal) quit_ = true;
  return !quit_;
}

void EventPump::HandleWindowEvent(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      SetPaused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      SetPaused(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      MatchScreen();
      break;
    default:
      break;
  }
}

void EventPump::SetPaused(bool paused) {
  // Minimising can bring both a focus loss and a minimise event; the engine is told only when the
  // state changes.
  if (paused == paused_) return;
  paused_ = paused;
  engine_.NotifyApplicationPause(paused);
}

}  // namespace engine
