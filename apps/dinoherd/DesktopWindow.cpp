#include "dinoherd/DesktopWindow.h"

#include "engine/render/Screenshot.h"

namespace dinoherd {

OpenedWindow DesktopWindow::Open(const Options& options) {
  engine::WindowSettings settings;
  settings.width = options.width;
  settings.height = options.height;
  settings.fullscreen = options.fullscreen;
  OpenedWindow opened;
  engine::WindowProblem problem = engine::WindowProblem::None;
  std::unique_ptr<engine::Window> window = engine::Window::Open(settings, problem, opened.reason);
  if (!window) {
    opened.problem = problem == engine::WindowProblem::NoGl ? WindowProblem::NoGl : WindowProblem::NoDisplay;
    return opened;
  }
  opened.window.reset(new DesktopWindow(std::move(window)));
  return opened;
}

DesktopWindow::~DesktopWindow() { Stop(); }

bool DesktopWindow::Start(engine::Engine& engine) {
  renderer_ = std::make_unique<engine::Renderer>(engine);
  if (!renderer_->Ok()) return false;
  uiRenderer_ = std::make_unique<engine::UiRenderer>(engine);
  if (!uiRenderer_->Ok()) return false;
  events_ = std::make_unique<engine::EventPump>(engine, *window_);
  return true;
}

bool DesktopWindow::Pump() { return !events_ || events_->Pump(); }

bool DesktopWindow::WriteScreenshot(const std::string& file, std::string& error) {
  const glm::ivec2 size = window_->DrawableSize();
  return engine::WriteScreenshot(file, size.x, size.y, error);
}

void DesktopWindow::Present() { window_->Swap(); }

void DesktopWindow::Stop() {
  events_.reset();
  uiRenderer_.reset();
  renderer_.reset();
}

}  // namespace dinoherd
