// Drawing the arena and its UI in a real window against the rest of the frame, at a quarter of the bodies and at
// full load: the render stage is clocked from inside the frame and ends with glFinish, so a software
// driver's rasterising is counted, not just the queueing of commands. Like the game's frame, it waits for
// its GL work once; the UI's own share is taken on further frames that wait after each section. Draw calls must not
// grow with the bodies. Needs a display; bench/render_frame.sh gives it one. Ends with "figure" lines.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ArenaLoad.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/visual/Visuals.h"
#include "ui/GamePanel.h"
#include "ui/PanelType.h"
#include "ui/UIManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 60;
constexpr int kFrames = 300;
// Frames that wait after each section, to tell the UI's part from the scene's.
constexpr int kSectionFrames = 100;
constexpr int kWanderers = 51;
// Sections of the render stage.
constexpr size_t kScene = 0;
constexpr size_t kUi = 1;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// The render stage's time from inside the frame, in sections: made before the render handlers are
/// added, each section ended after the handlers that make it up. The stage waits for its GL work at its
/// end; with WaitEverySection each section waits for its own, so its time is its own drawing.
class RenderStageClock {
 public:
  explicit RenderStageClock(engine::Engine& engine) : engine_(engine) { AddEdge(); }
  ~RenderStageClock() {
    for (const auto& edge : edges_) engine_.RemoveStageHandler(engine::Stage::Render, *edge);
  }
  RenderStageClock(const RenderStageClock&) = delete;
  RenderStageClock& operator=(const RenderStageClock&) = delete;

  /// Ends a section after the render handlers added so far.
  void EndSection() {
    AddEdge();
    spent_.emplace_back();
  }
  /// A section's time to the end of its GL work since the last call.
  Clock::duration TakeSpent(size_t section) { return std::exchange(spent_[section], Clock::duration::zero()); }
  /// The stage's time before its waits for the GL work: the handlers' own and the driver's queueing.
  Clock::duration TakeSubmitted() { return std::exchange(submitted_, Clock::duration::zero()); }
  /// A wait between sections is one the game's frame does not have: on a software driver it costs a
  /// second pass over the whole framebuffer, so it is only for telling the sections apart.
  void WaitEverySection(bool wait) { waitEverySection_ = wait; }

 private:
  struct Edge : engine::StageHandler {
    Edge(RenderStageClock& owner, size_t index) : owner(owner), index(index) {}
    void RunStage(engine::Stage) override { owner.Mark(index); }
    RenderStageClock& owner;
    size_t index;
  };

  void AddEdge() {
    edges_.push_back(std::make_unique<Edge>(*this, edges_.size()));
    engine_.AddStageHandler(engine::Stage::Render, *edges_.back());
  }

  void Mark(size_t edge) {
    if (edge > 0) submitted_ += Clock::now() - last_;
    // At the first edge: the previous frame's swap is not this frame's drawing.
    if (edge == 0 || edge + 1 == edges_.size() || waitEverySection_) glFinish();
    const Clock::time_point now = Clock::now();
    if (edge > 0) spent_[edge - 1] += now - last_;
    last_ = now;
  }

  engine::Engine& engine_;
  std::vector<std::unique_ptr<Edge>> edges_;
  std::vector<Clock::duration> spent_;
  Clock::time_point last_;
  Clock::duration submitted_ = Clock::duration::zero();
  bool waitEverySection_ = false;
};

struct LoadFigures {
  int bodiesAtStart = 0;  // in physics when the timed frames begin
  int modelsAtStart = 0;  // drawn then
  int modelsAtEnd = 0;
  double modelsMean = 0.0;  // herds lose members as they fight, so the load falls during the run
  double gameMs = 0.0;      // the frame without its render stage
  double renderMs = 0.0;    // the render stage to the end of its GL work, scene and UI
  double uiMs = 0.0;        // the UI's part of it, on frames that wait after each section
  double submitMs = 0.0;    // the render stage before its wait for the GL work
  double swapMs = 0.0;      // showing the frame
  double nearModels = 0.0;  // mean per frame, drawn in full
  double farModels = 0.0;   // and in the far cut
  double tinyModels = 0.0;  // and in the tiny one
  double drawCalls = 0.0;   // mean per frame, scene and UI
  double uiDrawCalls = 0.0;
  int uiRebuilds = 0;  // frames whose UI quads were built afresh
  int minDrawCalls = 0;
  int maxDrawCalls = 0;
};

/// Which screen lies over the arena: the main screen's panel, as the arena load leaves it, or the HUD a
/// player sees in a match.
enum class Overlay { MainScreen, MatchHud };

/// The HUD as the match's start button leaves it; the arena load has started the match itself.
void ShowMatchHud() {
  UIManager::Instance()->ShowPanel(PanelType::GamePanel);
  GamePanel* hud = GamePanel::Instance.Get();
  if (!hud) return;
  if (engine::GameObject* guide = hud->guideGO.Get()) guide->SetActive(false);
  if (engine::GameObject* content = hud->contentGO.Get()) content->SetActive(true);
  if (!hud->isDownTime) hud->StartDownTime();
}

double UiOwnMs(engine::Engine& engine, engine::Window& window, RenderStageClock& clock) {
  clock.WaitEverySection(true);
  Clock::duration spent{};
  for (int i = 0; i < kSectionFrames; ++i) {
    engine.RunFrame();
    window.Swap();
    clock.TakeSpent(kScene);
    spent += clock.TakeSpent(kUi);
  }
  clock.WaitEverySection(false);
  return Milliseconds(spent) / kSectionFrames;
}

LoadFigures Measure(engine::Window& window, int bodiesPerHerd, Overlay overlay) {
  bench::ArenaLoadOptions options;
  options.bodiesPerHerd = bodiesPerHerd;
  options.wanderers = kWanderers;
  bench::ArenaLoad arena(options);
  if (overlay == Overlay::MatchHud) ShowMatchHud();
  engine::Engine& engine = arena.engine();
  const glm::ivec2 size = window.DrawableSize();
  engine.screen() = {size.x, size.y};
  RenderStageClock clock(engine);
  auto renderer = std::make_unique<engine::Renderer>(engine);
  clock.EndSection();
  auto ui = std::make_unique<engine::UiRenderer>(engine);
  clock.EndSection();
  LoadFigures figures;
  if (!renderer->Ok() || !ui->Ok()) return figures;

  for (int i = 0; i < kWarmUpFrames; ++i) {
    engine.RunFrame();
    window.Swap();
  }
  arena.TopUpWanderers(kWanderers);
  engine.RunFrame();
  window.Swap();
  clock.TakeSpent(kScene);
  clock.TakeSpent(kUi);
  clock.TakeSubmitted();
  const auto models = [&engine] { return static_cast<int>(engine.Get<engine::Visuals>().Models().Enabled().size()); };
  figures.bodiesAtStart = arena.ActiveBodies();
  figures.modelsAtStart = models();

  const int rebuildsBefore = ui->Rebuilds();
  Clock::duration frames{}, scene{}, uiSpent{}, submitted{}, swaps{};
  long drawCalls = 0, uiDrawCalls = 0, modelFrames = 0, nearModels = 0, farModels = 0, tinyModels = 0;
  figures.minDrawCalls = 1 << 30;
  for (int i = 0; i < kFrames; ++i) {
    const Clock::time_point begin = Clock::now();
    engine.RunFrame();
    const Clock::time_point drawn = Clock::now();
    window.Swap();
    frames += drawn - begin;
    swaps += Clock::now() - drawn;
    scene += clock.TakeSpent(kScene);
    uiSpent += clock.TakeSpent(kUi);
    submitted += clock.TakeSubmitted();
    const int calls = renderer->DrawCalls() + ui->DrawCalls();
    drawCalls += calls;
    uiDrawCalls += ui->DrawCalls();
    modelFrames += models();
    for (int id = 0; id < engine::DinoShapes::kCount; ++id) {
      nearModels += static_cast<long>(renderer->Drawn().Models(id, engine::Detail::Near).size());
      farModels += static_cast<long>(renderer->Drawn().Models(id, engine::Detail::Far).size());
      tinyModels += static_cast<long>(renderer->Drawn().Models(id, engine::Detail::Tiny).size());
    }
    figures.minDrawCalls = std::min(figures.minDrawCalls, calls);
    figures.maxDrawCalls = std::max(figures.maxDrawCalls, calls);
  }
  figures.modelsAtEnd = models();
  figures.uiRebuilds = ui->Rebuilds() - rebuildsBefore;
  figures.modelsMean = static_cast<double>(modelFrames) / kFrames;
  figures.renderMs = Milliseconds(scene + uiSpent) / kFrames;
  figures.uiMs = UiOwnMs(engine, window, clock);
  figures.gameMs = Milliseconds(frames - scene - uiSpent) / kFrames;
  figures.submitMs = Milliseconds(submitted) / kFrames;
  figures.swapMs = Milliseconds(swaps) / kFrames;
  figures.drawCalls = static_cast<double>(drawCalls) / kFrames;
  figures.nearModels = static_cast<double>(nearModels) / kFrames;
  figures.farModels = static_cast<double>(farModels) / kFrames;
  figures.tinyModels = static_cast<double>(tinyModels) / kFrames;
  figures.uiDrawCalls = static_cast<double>(uiDrawCalls) / kFrames;
  return figures;
}

void PrintLoad(const char* name, const LoadFigures& f) {
  std::printf("%s: %d bodies in physics, %d models drawn at the start, %d at the end, %.0f on average\n", name,
              f.bodiesAtStart, f.modelsAtStart, f.modelsAtEnd, f.modelsMean);
  std::printf(
      "%s: draw calls %d to %d (%.1f of them UI); UI %.3f ms on its own; render stage %.3f ms before its GL wait\n",
      name, f.minDrawCalls, f.maxDrawCalls, f.uiDrawCalls, f.uiMs, f.submitMs);
  std::printf(
      "%s: swap %.3f ms; %.0f models drawn in full, %.0f in the far cut, %.0f in the tiny one; UI built afresh on %d "
      "of %d frames\n",
      name, f.swapMs, f.nearModels, f.farModels, f.tinyModels, f.uiRebuilds, kFrames);
}

}  // namespace

int main() {
  engine::WindowSettings settings;
  settings.title = "Dino Herd render benchmark";
  engine::WindowProblem problem = engine::WindowProblem::None;
  std::string reason;
  std::unique_ptr<engine::Window> window = engine::Window::Open(settings, problem, reason);
  if (!window) {
    std::fprintf(stderr, "render_frame: %s; bench/render_frame.sh runs it in Xvfb\n", reason.c_str());
    return 1;
  }
  std::printf("GL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  // A quarter of the member cap in every herd, against every herd at the cap; the same wanderers.
  const LoadFigures quarter = Measure(*window, 26, Overlay::MainScreen);
  const LoadFigures full = Measure(*window, 101, Overlay::MainScreen);
  const LoadFigures match = Measure(*window, 101, Overlay::MatchHud);
  if (quarter.modelsAtStart == 0 || full.modelsAtStart == 0 || match.modelsAtStart == 0 || quarter.drawCalls <= 0) {
    std::fprintf(stderr, "render_frame: nothing was drawn; no figures\n");
    return 1;
  }
  PrintLoad("quarter", quarter);
  PrintLoad("full", full);
  PrintLoad("full, match HUD", match);
  std::printf("figure render_ms_quarter %.3f ms\n", quarter.renderMs);
  std::printf("figure game_ms_quarter %.3f ms\n", quarter.gameMs);
  std::printf("figure render_ms_full %.3f ms\n", full.renderMs);
  std::printf("figure game_ms_full %.3f ms\n", full.gameMs);
  std::printf("figure render_over_game %.3f ratio\n", full.renderMs / full.gameMs);
  std::printf("figure render_ms_full_match_hud %.3f ms\n", match.renderMs);
  std::printf("figure game_ms_full_match_hud %.3f ms\n", match.gameMs);
  std::printf("figure render_over_game_match_hud %.3f ratio\n", match.renderMs / match.gameMs);
  std::printf("figure draw_calls_quarter %.1f count\n", quarter.drawCalls);
  std::printf("figure draw_calls_full %.1f count\n", full.drawCalls);
  std::printf("figure draw_calls_full_over_quarter %.3f ratio\n", full.drawCalls / quarter.drawCalls);
  return 0;
}
