// The full game frame at full load on the arena scene's physics settings, against Bullet alone
// replaying the same bodies and velocity changes on the same settings, against the same frame on
// the first settings the arena had (capsules falling onto the ground, dynamic tree), against the
// scene's settings with the other broadphase; and how the per-body cost holds as herds grow.
// Ends with "figure" lines.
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
  int bodies = 0;
};
std::map<std::string, Measured> measured;

// What the full-load game run leaves for the bare run: its world at the start and its velocity changes.
std::unique_ptr<bench::BarePhysicsWorld> bareWorld;
std::vector<glm::vec3> recordedChanges;
size_t recordedBodies = 0;

void Record(const bench::ArenaSnapshot& snapshot, int frame) {
  glm::vec3* row = &recordedChanges[static_cast<size_t>(frame) * recordedBodies];
  for (size_t i = 0; i < recordedBodies; ++i) {
    const engine::RigidBody* body = snapshot.sources[i];
    row[i] = body->InWorld() ? body->LastVelocityChange() : glm::vec3(0.0f);
  }
}

void BM_GameFrameFull(benchmark::State& state) {
  bench::ArenaLoad arena({.herds = 10, .bodiesPerHerd = 101, .wanderers = kWanderers});
  arena.engine().RunFrames(kWarmUpFrames);
  arena.TopUpWanderers(kWanderers);
  arena.engine().RunFrame();
  const bench::ArenaSnapshot snapshot = bench::TakeSnapshot(arena.engine());
  bareWorld =
      std::make_unique<bench::BarePhysicsWorld>(snapshot, arena.engine().Get<::engine::PhysicsWorld>().Settings());
  recordedBodies = snapshot.sources.size();
  recordedChanges.assign(recordedBodies * kFrames, glm::vec3(0.0f));
  const int bodies = arena.ActiveBodies();
  const uint64_t allocationsBefore = bench::Allocations();
  int frame = 0;
  for (auto _ : state) {
    arena.engine().RunFrame();
    Record(snapshot, frame++);
  }
  const double allocs = static_cast<double>(bench::Allocations() - allocationsBefore) / frame;
  state.counters["bodies"] = bodies;
  state.counters["wanderers_left"] = arena.WandererCount();
  state.counters["allocs_per_frame"] = allocs;
  measured["full"] = {0.0, allocs, bodies};
}

// The full-load game frame on the scene's settings changed by adjust.
void TimeGameFrame(benchmark::State& state, const std::function<void(engine::PhysicsSettings&)>& adjust,
                   const std::string& key) {
  bench::ArenaLoad arena({.herds = 10, .bodiesPerHerd = 101, .wanderers = kWanderers, .physics = adjust});
  arena.engine().RunFrames(kWarmUpFrames);
  arena.TopUpWanderers(kWanderers);
  arena.engine().RunFrame();
  const int bodies = arena.ActiveBodies();
  for (auto _ : state) arena.engine().RunFrame();
  state.counters["bodies"] = bodies;
  measured[key].bodies = bodies;
}

void BM_GameFrameReference(benchmark::State& state) {
  TimeGameFrame(
      state, [](engine::PhysicsSettings& s) { s = engine::PhysicsSettings{}; }, "reference");
}

void BM_GameFrameOtherBroadphase(benchmark::State& state) {
  TimeGameFrame(
      state,
      [](engine::PhysicsSettings& s) {
        s.broadphase = s.broadphase == engine::Broadphase::DynamicTree ? engine::Broadphase::SweepAndPrune
                                                                       : engine::Broadphase::DynamicTree;
      },
      "other_broadphase");
}

void BM_BarePhysicsFull(benchmark::State& state) {
  if (!bareWorld) {
    state.SkipWithError("the full game frame has to run first");
    return;
  }
  int frame = 0;
  for (auto _ : state) bareWorld->Step(&recordedChanges[static_cast<size_t>(frame++) * recordedBodies]);
  state.counters["bodies"] = bareWorld->BodyCount();
  measured["bare"].bodies = bareWorld->BodyCount();
  bareWorld.reset();
}

void BM_GameFrameQuarter(benchmark::State& state) {
  bench::ArenaLoad arena({.herds = 10, .bodiesPerHerd = 26, .wanderers = kWanderers});
  arena.engine().RunFrames(kWarmUpFrames);
  arena.TopUpWanderers(kWanderers);
  arena.engine().RunFrame();
  const int bodies = arena.ActiveBodies();
  for (auto _ : state) arena.engine().RunFrame();
  state.counters["bodies"] = bodies;
  measured["quarter"].bodies = bodies;
}

class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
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
      full.bodies == 0 || quarter.bodies == 0) {
    std::fprintf(stderr, "arena_frame: a benchmark did not run; no figures\n");
    return 1;
  }
  std::printf("bodies in physics: full %d, quarter %d, bare %d, reference %d\n", full.bodies, quarter.bodies,
              bare.bodies, reference.bodies);
  std::printf("figure frame_ms %.3f ms\n", full.frameNs / 1e6);
  std::printf("figure reference_frame_ms %.3f ms\n", reference.frameNs / 1e6);
  std::printf("figure bare_physics_ms %.3f ms\n", bare.frameNs / 1e6);
  std::printf("figure frame_over_reference %.3f ratio\n", full.frameNs / reference.frameNs);
  std::printf("figure frame_over_other_broadphase %.3f ratio\n", full.frameNs / other.frameNs);
  std::printf("figure frame_over_physics %.3f ratio\n", full.frameNs / bare.frameNs);
  std::printf("figure allocs_per_frame %.3f count\n", full.allocsPerFrame);
  std::printf("figure per_body_full_over_quarter %.3f ratio\n",
              (full.frameNs / full.bodies) / (quarter.frameNs / quarter.bodies));
  return 0;
}
