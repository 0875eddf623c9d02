#pragma once
#include <functional>
#include <memory>
#include <string>

#include "dinoherd/CommandLine.h"

namespace engine {
class Engine;
}

namespace dinoherd {

/// Why a run has no window.
enum class WindowProblem { None, NoDisplay, NoGl };

/// What a run in a window needs beyond the headless game: drawing, the window's events, showing
/// frames. Made by the window library (dinoherd_window), so the game and its headless tests link no GL.
class GameWindow {
 public:
  virtual ~GameWindow() = default;
  /// Puts drawing and the event pump into the engine; false when the renderer cannot draw.
  virtual bool Start(engine::Engine& engine) = 0;
  /// The waiting events; false once the player asked to quit.
  virtual bool Pump() = 0;
  /// Whether focus loss or minimising pauses the game now.
  virtual bool Paused() const = 0;
  /// Writes the frame just drawn as PNG; false with the reason.
  virtual bool WriteScreenshot(const std::string& file, std::string& error) = 0;
  /// Shows the frame just drawn, then waits for the next frame's turn when the run is paced.
  virtual void Present() = 0;
  /// Seconds spent waiting for frames' turns so far.
  virtual double SecondsWaited() const = 0;
  /// Takes drawing and events out of the engine while the GL context still stands.
  virtual void Stop() = 0;
};

struct OpenedWindow {
  std::unique_ptr<GameWindow> window;  // null with a problem and its one-line reason
  WindowProblem problem = WindowProblem::None;
  std::string reason;
};

/// Opens the window a run asks for; a host without one runs headless.
using WindowOpener = std::function<OpenedWindow(const Options&)>;

}  // namespace dinoherd
