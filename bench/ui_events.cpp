// The UI events stage and the tweens stage at the size of a full HUD: a canvas of 400 widgets in
// nested panels, a finger held and dragged on a slider, and 200 running tweens. Both run every
// frame, so they should cost a few microseconds and allocate nothing once warm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "engine/runtime/StandardEngine.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UISystem.h"

namespace {

// Each benchmark builds its scene, warms it up, then calls a single engine stage in the timed loop
// and counts allocations around that loop. The benchmarks leave allocations per frame in the
// globals, the reporter leaves the times there, and main prints them all after the runs. The
// reporter finds a benchmark by the start of its name and takes its time to be in microseconds, so
// the names and units given at registration must stay in step with it.
constexpr int kPanels = 20;
constexpr int kWidgetsPerPanel = 20;
constexpr int kTweens = 200;

// Times start at 0, which main takes as "did not run"; allocations start at -1 because 0 is a real
// result.
double uiNs = 0.0;
double tweenNs = 0.0;
double uiAllocations = -1.0;
double tweenAllocations = -1.0;

std::unique_ptr<engine::Engine> MakeEngine() {
  engine::EngineOptions options;
  options.paths.dataDir = std::filesystem::temp_directory_path() / "dinoherd-bench-ui";
  return engine::CreateStandardEngine(std::move(options));
}

engine::RectTransform& AddRect(engine::Engine& e, engine::Transform& parent, glm::vec2 anchor, glm::vec2 size) {
  engine::GameObject& obj = e.CreateObject("Widget");
  obj.transform().SetParent(&parent, false);
  auto* rect = obj.AddComponent<engine::RectTransform>();
  rect->anchorMin = rect->anchorMax = anchor;
  rect->sizeDelta = size;
  obj.AddComponent<engine::Image>();
  return *rect;
}

/// A canvas of panels full of images, with a slider on top in the middle of the screen.
void BuildHud(engine::Engine& e) {
  engine::GameObject& canvasObj = e.CreateObject("Canvas");
  canvasObj.AddComponent<engine::Canvas>();
  for (int p = 0; p < kPanels; ++p) {
    engine::RectTransform& panel = AddRect(e, canvasObj.transform(), {0.5f, 0.5f}, {700, 1200});
    for (int w = 0; w < kWidgetsPerPanel; ++w) {
      // Spreads the widgets by anchor: w = 0 gives x 0, w = 10 gives 0.5, w = 19 gives 0.95.
      // Without the cast the integer division would give 0 for each.
      AddRect(e, panel.transform(), {static_cast<float>(w) / kWidgetsPerPanel, 0.2f}, {30, 30});
    }
  }
  AddRect(e, canvasObj.transform(), {0.5f, 0.5f}, {400, 40}).gameObject().AddComponent<engine::Slider>();
}

void BM_UIEventsStage(benchmark::State& state) {
  auto e = MakeEngine();
  BuildHud(*e);
  engine::UISystem& ui = e->Get<engine::UISystem>();
  // The finger goes down before the frame runs; the loops below only move it, so the drag lasts
  // for the whole benchmark.
  e->input().PressTouch(0, {270, 480});
  e->RunFrame();
  float x = 0.0f;
  for (int warm = 0; warm < 4; ++warm) {
    // Four drags, at x 201 to 204, stay outside the count so that first-use allocations are not
    // charged to the loop.
    e->input().MoveTouch(0, {200 + (x += 1.0f), 480});
    e->input().BeginFrame();
    ui.EventsStage();
  }
  const uint64_t before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    // x climbs by 1 and returns to 0 once it is above 150, so the finger moves every frame,
    // between 200 and 351, however many iterations run.
    e->input().MoveTouch(0, {200 + (x = x > 150 ? 0 : x + 1.0f), 480});
    // The stage runs here without RunFrame, so the input is moved on to the next frame by hand.
    e->input().BeginFrame();
    ui.EventsStage();
    ++frames;
  }
  uiAllocations = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}

void BM_TweensStage(benchmark::State& state) {
  auto e = MakeEngine();
  engine::TweenService& tweens = e->Get<engine::TweenService>();
  for (int i = 0; i < kTweens; ++i) {
    engine::Transform& t = e->CreateObject("Tweened").transform();
    tweens.MoveLocal(t, {100, 50, 0}, 1.0f).SetLoops(-1, engine::LoopType::Yoyo).SetEase(engine::Ease::OutBack);
  }
  tweens.Tick(1.0f / 60);
  const uint64_t before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    tweens.Tick(1.0f / 60);
    ++frames;
  }
  tweenAllocations = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}

}  // namespace

BENCHMARK(BM_UIEventsStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweensStage)->Unit(benchmark::kMicrosecond);

namespace {
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double ns = run.GetAdjustedRealTime() * 1000.0;  // reported in microseconds
      // A prefix is compared because the library can append settings to a name. If several runs
      // match, the last one's time stays.
      if (run.benchmark_name().starts_with("BM_UIEventsStage")) uiNs = ns;
      if (run.benchmark_name().starts_with("BM_TweensStage")) tweenNs = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter;
  // Without this reporter both times would stay 0 and main would return 1.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (uiNs <= 0 || tweenNs <= 0) {
    std::fprintf(stderr, "ui_events: a benchmark did not run; no figures\n");
    return 1;
  }
  // Counts each panel with its widgets, plus the slider: 20 * 21 + 1 = 421.
  std::printf("figure ui_events_stage_%d_widgets %.2f us\n", kPanels * (kWidgetsPerPanel + 1) + 1, uiNs / 1000.0);
  std::printf("figure ui_events_allocations_per_frame %.2f count\n", uiAllocations);
  std::printf("figure tweens_stage_%d_tweens %.2f us\n", kTweens, tweenNs / 1000.0);
  std::printf("figure tweens_allocations_per_frame %.2f count\n", tweenAllocations);
  return 0;
}
