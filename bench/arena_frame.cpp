// The full game frame at a fixed full load (every herd shown throughout) on the arena scene's physics
// settings, against Bullet alone holding the same bodies frame by frame and replaying their velocity
// changes on the same settings, against the same frame on the first settings the arena had (capsules
// falling onto the ground, dynamic tree), against the scene's settings with the other broadphase; and
// how the per-body cost holds as herds grow. Bodies are counted every frame. Ends with "figure" lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ArenaLoad.h"
#include "BarePhysicsWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

// Both sides run these many frames from the same starting state.
constexpr int kFrames = 900;
constexpr int kWarmUpFrames = 120;
// The generator's cap plus one, all alive when the timed frames begin.
constexpr int kWanderers = 51;

struct Measured {
  double frameNs = 0.0;
  double allocsPerFrame = 0.0;
  double bodies = 0.0;  // taking part in physics, mean over the timed frames
};
std::map<std::string, Measured> measured;

// What the full-load game run leaves for the bare run: the bodies its world held frame by frame.
std::unique_ptr<bench::ArenaRecording> recording;
engine::PhysicsSettings recordedSettings;

// The timed work, kept out of line so that an instruction profiler can count it alone
// (valgrind --tool=callgrind --toggle-collect='*Timed*').
[[gnu::noinline]] void TimedGameFrame(engine::Engine& engine) { engine.RunFrame(); }
[[gnu::noinline]] void TimedBareStep(bench::BarePhysicsWorld& bare, int frame) { bare.Step(frame); }

// A fixed load: every herd shown the whole time, so every run holds the same bodies as the bare one.
std::unique_ptr<bench::ArenaLoad> FullLoad(int bodiesPerHerd,
                                           std::function<void(engine::PhysicsSettings&)> adjust = {}) {
  auto arena = std::make_unique<bench::ArenaLoad>(bench::ArenaLoadOptions{.herds = 10,
                                                                          .bodiesPerHerd = bodiesPerHerd,
                                                                          .wanderers = kWanderers,
                                                                          .hideFarHerds = false,
                                                                          .physics = std::move(adjust)});
  arena->engine().RunFrames(kWarmUpFrames);
  arena->TopUpWanderers(kWanderers);
  arena->engine().RunFrame();
  return arena;
}

void BM_GameFrameFull(benchmark::State& state) {
  const auto arena = FullLoad(101);
  const auto& physics = arena->engine().Get<::engine::PhysicsWorld>();
  recordedSettings = physics.Settings();
  recording = std::make_unique<bench::ArenaRecording>(arena->engine(), kFrames);
  uint64_t allocations = 0;
  double bodies = 0.0;
  int frames = 0;
  for (auto _ : state) {
    const uint64_t before = bench::Allocations();
    TimedGameFrame(arena->engine());
    allocations += bench::Allocations() - before;
    state.PauseTiming();
    bodies += physics.BodyCount();
    recording->RecordFrame(physics);
    ++frames;
    state.ResumeTiming();
  }
  Measured& full = measured["full"];
  full.allocsPerFrame = static_cast<double>(allocations) / frames;
  full.bodies = bodies / frames;
  state.counters["bodies"] = full.bodies;
  state.counters["wanderers_left"] = arena->WandererCount();
  state.counters["allocs_per_frame"] = full.allocsPerFrame;
}

// The full-load game frame on the scene's settings changed by adjust.
void TimeGameFrame(benchmark::State& state, int bodiesPerHerd,
                   const std::function<void(engine::PhysicsSettings&)>& adjust, const std::string& key) {
  const auto arena = FullLoad(bodiesPerHerd, adjust);
  const auto& physics = arena->engine().Get<::engine::PhysicsWorld>();
  double bodies = 0.0;
  int frames = 0;
  for (auto _ : state) {
    TimedGameFrame(arena->engine());
    bodies += physics.BodyCount();
    ++frames;
  }
  measured[key].bodies = bodies / frames;
  state.counters["bodies"] = measured[key].bodies;
}

void BM_GameFrameReference(benchmark::State& state) {
  TimeGameFrame(
      state, 101, [](engine::PhysicsSettings& s) { s = engine::PhysicsSettings{}; }, "reference");
}

void BM_GameFrameOtherBroadphase(benchmark::State& state) {
  TimeGameFrame(
      state, 101,
      [](engine::PhysicsSettings& s) {
        s.broadphase = s.broadphase == engine::Broadphase::DynamicTree ? engine::Broadphase::SweepAndPrune
                                                                       : engine::Broadphase::DynamicTree;
      },
      "other_broadphase");
}

void BM_BarePhysicsFull(benchmark::State& state) {
  if (!recording || recording->Frames() < kFrames) {
    state.SkipWithError("the full game frame has to run first");
    return;
  }
  bench::BarePhysicsWorld bare(*recording, recordedSettings);
  double bodies = 0.0;
  int frame = 0;
  for (auto _ : state) {
    TimedBareStep(bare, ++frame);
    bodies += bare.BodyCount();
  }
  measured["bare"].bodies = bodies / frame;
  state.counters["bodies"] = measured["bare"].bodies;
}

void BM_GameFrameQuarter(benchmark::State& state) { TimeGameFrame(state, 26, {}, "quarter"); }

class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The thread's own time: on a shared machine, time the core spent on other programs is no cost of ours.
      const double ns = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      const std::string name = run.benchmark_name();
      if (name.find("GameFrameFull") != std::string::npos) measured["full"].frameNs = ns;
      if (name.find("BarePhysicsFull") != std::string::npos) measured["bare"].frameNs = ns;
      if (name.find("GameFrameQuarter") != std::string::npos) measured["quarter"].frameNs = ns;
      if (name.find("GameFrameReference") != std::string::npos) measured["reference"].frameNs = ns;
      if (name.find("GameFrameOtherBroadphase") != std::string::npos) measured["other_broadphase"].frameNs = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_GameFrameReference)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_GameFrameFull)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_BarePhysicsFull)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_GameFrameOtherBroadphase)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_GameFrameQuarter)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const Measured& full = measured["full"];
  const Measured& bare = measured["bare"];
  const Measured& quarter = measured["quarter"];
  const Measured& reference = measured["reference"];
  const Measured& other = measured["other_broadphase"];
  if (full.frameNs <= 0 || bare.frameNs <= 0 || quarter.frameNs <= 0 || reference.frameNs <= 0 || other.frameNs <= 0 ||
      full.bodies <= 0 || quarter.bodies <= 0) {
    std::fprintf(stderr, "arena_frame: a benchmark did not run; no figures\n");
    return 1;
  }
  std::printf(
      "bodies in physics per frame, mean as measured: full %.1f, bare %.1f, reference %.1f, other %.1f, "
      "quarter %.1f\n",
      full.bodies, bare.bodies, reference.bodies, other.bodies, quarter.bodies);
  std::printf("figure frame_ms %.3f ms\n", full.frameNs / 1e6);
  std::printf("figure reference_frame_ms %.3f ms\n", reference.frameNs / 1e6);
  std::printf("figure bare_physics_ms %.3f ms\n", bare.frameNs / 1e6);
  std::printf("figure frame_over_reference %.3f ratio\n", full.frameNs / reference.frameNs);
  std::printf("figure frame_over_other_broadphase %.3f ratio\n", full.frameNs / other.frameNs);
  std::printf("figure frame_over_physics %.3f ratio\n", full.frameNs / bare.frameNs);
  std::printf("figure allocs_per_frame %.3f count\n", full.allocsPerFrame);
  std::printf("figure bodies_full %.1f count\n", full.bodies);
  std::printf("figure bodies_bare %.1f count\n", bare.bodies);
  std::printf("figure per_body_full_over_quarter %.3f ratio\n",
              (full.frameNs / full.bodies) / (quarter.frameNs / quarter.bodies));
  return 0;
}
