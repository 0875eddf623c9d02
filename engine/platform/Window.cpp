/*
 * Opens an SDL window with an OpenGL context, or returns null with a problem kind and a reason.
 * Open acquires the video subsystem, the window and the context in that order, and a failure on
 * the way gives back what was already acquired. Once all three exist the Window object owns them,
 * and its destructor releases them in reverse.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

namespace engine {
namespace {

constexpr int kMajor = 3;
constexpr int kMinor = 3;

std::unique_ptr<Window> Fail(WindowProblem kind, std::string text, WindowProblem& problem, std::string& reason) {
  problem = kind;
  reason = std::move(text);
  return nullptr;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, WindowProblem& problem, std::string& reason) {
  problem = WindowProblem::None;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Fail(WindowProblem::NoDisplay, std::string("no display (") + SDL_GetError() + ")", problem, reason);
  }
  // SDL falls back to drivers that draw nowhere a person could see.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Fail(WindowProblem::NoDisplay, "no display (set DISPLAY or WAYLAND_DISPLAY)", problem, reason);
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        settings.width, settings.height, flags);
  if (!window) {
    // The message is copied before the cleanup, since further SDL calls may overwrite it.
    const std::string why = std::string("no OpenGL window (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Fail(WindowProblem::NoGl, why, problem, reason);
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    const std::string why = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return Fail(WindowProblem::NoGl, why, problem, reason);
  }
  // From here on an early return needs no cleanup of its own: destroying opened releases
  // everything.
  std::unique_ptr<Window> opened(new Window(window, context));
  // Epoxy reports the version as ten times the major plus the minor, so 3.3 is 33 and a 3.2
  // context (32) is turned down.
  if (epoxy_gl_version() < kMajor * 10 + kMinor) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return Fail(WindowProblem::NoGl, std::string("OpenGL ") + (version ? version : "?") + " is older than 3.3", problem,
                reason);
  }
  // Applies to the current context, so it has to follow the context's creation. The result is
  // ignored: a driver without vsync does not stop the window from opening.
  SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  return opened;
}

Window::~Window() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::DrawableSize() const {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  return {width, height};
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
