#pragma once
#include <cstdint>

namespace engine {

class Engine;
class Window;

/// Turns the window's events into the engine's input, screen size, app pause and app quit.
class EventPump {
 public:
  /// Finger id of the mouse's left button held down as a touch.
  static constexpr int kMouseFinger = 0;

  EventPump(Engine& engine, Window& window);
  ~EventPump();
  /// Handles every waiting event; false once a quit was asked (window closed, SIGINT or SIGTERM).
  bool Pump();
  /// Whether the game is paused by focus loss or minimising (a recording notes it).
  bool Paused() const { return paused_; }

 private:
  void HandleWindowEvent(uint8_t event);
  void SetPaused(bool paused);
  void MatchScreen();

  Engine& engine_;
  Window& window_;
  bool paused_ = false;
  bool quit_ = false;
};

}  // namespace engine
