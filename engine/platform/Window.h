#pragma once
// The desktop shell: an SDL2 window with an OpenGL 3.3 core context and vsync, its events turned into
// the engine's touches, mouse, app pause and app quit, SIGINT/SIGTERM as a quit, and a frame pacer.
// Depends on: core, input, log.
#include <glm/glm.hpp>

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowSettings {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  /// Whether a shown frame waits for the display's refresh, where the driver gives it.
  bool vsync = true;
  std::string title = "Dino Herd";
};

/// Why a window could not be opened.
enum class WindowProblem { None, NoDisplay, NoGl };

class Window {
 public:
  /// Opens the window and makes its GL context current; null with problem and a one-line reason on failure.
  static std::unique_ptr<Window> Open(const WindowSettings& settings, WindowProblem& problem, std::string& reason);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Size of the GL framebuffer in pixels.
  glm::ivec2 DrawableSize() const;
  /// Shows the frame just drawn; waits for vsync where the driver gives it.
  void Swap();
  SDL_Window* Handle() const { return window_; }

 private:
  Window(SDL_Window* window, void* context) : window_(window), context_(context) {}

  SDL_Window* window_;
  void* context_;
};

}  // namespace engine
