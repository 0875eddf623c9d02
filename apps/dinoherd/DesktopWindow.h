#pragma once
#include <memory>
#include <string>

#include "dinoherd/GameWindow.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"

namespace dinoherd {

/// The game's SDL2 window with the scene and UI renderers and the event pump. A window on the real
/// clock keeps to --fps: vsync where the display gives it, and a sleeping pacer in any case (it sleeps
/// nothing while vsync already holds the rate). Screenshot runs, on the fixed clock, are not paced.
class DesktopWindow final : public GameWindow {
 public:
  /// Opens the window the options describe, or says why there is none.
  static OpenedWindow Open(const Options& options);
  ~DesktopWindow() override;

  bool Start(engine::Engine& engine) override;
  bool Pump() override;
  bool Paused() const override { return events_ && events_->Paused(); }
  bool WriteScreenshot(const std::string& file, std::string& error) override;
  void Present() override;
  double SecondsWaited() const override;
  void Stop() override;

 private:
  DesktopWindow(std::unique_ptr<engine::Window> window, int framesPerSecond)
      : window_(std::move(window)), pacer_(framesPerSecond) {}

  // The window and its GL context outlive the renderers, which free GL objects.
  std::unique_ptr<engine::Window> window_;
  engine::FramePacer pacer_;
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<engine::UiRenderer> uiRenderer_;
  std::unique_ptr<engine::EventPump> events_;
};

}  // namespace dinoherd
