/*
 * Holds the window and everything that draws to it or reads input from it. Open creates the window
 * and the pacer, Start adds the parts that need an engine, and Stop takes those down again while
 * the window and its GL context still exist.
 */
#include "dinoherd/DesktopWindow.h"

#include <chrono>

#include "engine/render/Screenshot.h"

namespace dinoherd {

OpenedWindow DesktopWindow::Open(const Options& options) {
  // Screenshot runs play a fixed clock and are not watched: as fast as they can.
  const int fps = options.screenshot ? 0 : options.fps;
  engine::WindowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  settings.fullscreen = options.fullscreen;
  // A rate of 0, from --fps 0 or a screenshot run, turns vsync off too, since vsync alone would
  // cap the frames.
  settings.vsync = fps > 0;
  OpenedWindow opened;
  engine::WindowProblem problem = engine::WindowProblem::None;
  std::unique_ptr<engine::Window> window = engine::Window::Open(settings, problem, opened.reason);
  if (!window) {
    // Every failure but NoGl is passed on as NoDisplay. The difference matters to GameHost, which
    // ends the run on NoGl but goes on headless on NoDisplay.
    opened.problem = problem == engine::WindowProblem::NoGl ? WindowProblem::NoGl : WindowProblem::NoDisplay;
    return opened;
  }
  // The constructor is private, so make_unique could not call it.
  opened.window.reset(new DesktopWindow(std::move(window), fps));
  return opened;
}

DesktopWindow::~DesktopWindow() { Stop(); }

// On failure, what was already built stays until Stop, and events_ remains null.
bool DesktopWindow::Start(engine::Engine& engine) {
  renderer_ = std::make_unique<engine::Renderer>(engine);
  if (!renderer_->Ok()) return false;
  uiRenderer_ = std::make_unique<engine::UiRenderer>(engine);
  if (!uiRenderer_->Ok()) return false;
  events_ = std::make_unique<engine::EventPump>(engine, *window_);
  return true;
}

// Without a pump there is nobody to ask for a quit, so the answer is to go on.
bool DesktopWindow::Pump() { return !events_ || events_->Pump(); }

bool DesktopWindow::WriteScreenshot(const std::string& file, std::string& error) {
  // Measured in pixels, which on a high-density display can exceed the window size asked for.
  const glm::ivec2 size = window_->DrawableSize();
  return engine::WriteScreenshot(file, size.x, size.y, error);
}

void DesktopWindow::Present() {
  // The swap comes first, so time spent waiting for vsync counts towards the frame and the pacer
  // sleeps only for what is left.
  window_->Swap();
  pacer_.EndFrame();
}

double DesktopWindow::SecondsWaited() const { return std::chrono::duration<double>(pacer_.Waited()).count(); }

// Takes down in the reverse order of Start. A second call, as from the destructor, finds null
// pointers and does nothing.
void DesktopWindow::Stop() {
  events_.reset();
  uiRenderer_.reset();
  renderer_.reset();
}

}  // namespace dinoherd
