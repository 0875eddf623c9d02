// The full game frame at full load against Bullet alone with the same bodies, and how the
// per-body cost holds as herds grow. Ends with "figure" lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "AllocationCounter.h"
#include "ArenaLoad.h"
#include "BarePhysicsWorld.h"

namespace {

struct Measured {
  double frameNs = 0.0;
  double allocsPerFrame = 0.0;
  int bodies = 0;
};
std::map<std::string, Measured> measured;

void RunArenaFrames(benchmark::State& state, const std::string& name, int bodiesPerHerd) {
  bench::ArenaLoad arena({.herds = 10, .bodiesPerHerd = bodiesPerHerd, .wanderers = 51});
  arena.engine().RunFrames(120);  // steady state: pools warm, routines running
  const int bodies = arena.ActiveBodies();
  const uint64_t allocationsBefore = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    arena.engine().RunFrame();
    ++frames;
  }
  const double allocs = static_cast<double>(bench::Allocations() - allocationsBefore) / static_cast<double>(frames);
  state.counters["bodies"] = bodies;
  state.counters["allocs_per_frame"] = allocs;
  measured[name].allocsPerFrame = allocs;
  measured[name].bodies = bodies;
}

void BM_GameFrameFull(benchmark::State& state) { RunArenaFrames(state, "full", 101); }
void BM_GameFrameQuarter(benchmark::State& state) { RunArenaFrames(state, "quarter", 26); }

void BM_BarePhysicsFull(benchmark::State& state) {
  bench::ArenaSnapshot snapshot;
  {
    bench::ArenaLoad arena({.herds = 10, .bodiesPerHerd = 101, .wanderers = 51});
    arena.engine().RunFrames(120);
    snapshot = bench::TakeSnapshot(arena.engine());
  }
  bench::BarePhysicsWorld bare(snapshot);
  for (int i = 0; i < 120; ++i) bare.Step();
  for (auto _ : state) bare.Step();
  state.counters["bodies"] = bare.BodyCount();
  measured["bare"].bodies = bare.BodyCount();
}

class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      if (name.find("GameFrameFull") != std::string::npos) measured["full"].frameNs = ns;
      if (name.find("GameFrameQuarter") != std::string::npos) measured["quarter"].frameNs = ns;
      if (name.find("BarePhysicsFull") != std::string::npos) measured["bare"].frameNs = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_GameFrameFull)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BarePhysicsFull)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GameFrameQuarter)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const Measured& full = measured["full"];
  const Measured& quarter = measured["quarter"];
  const Measured& bare = measured["bare"];
  if (full.frameNs <= 0 || bare.frameNs <= 0 || quarter.frameNs <= 0 || full.bodies == 0 || quarter.bodies == 0) {
    std::fprintf(stderr, "arena_frame: a benchmark did not run; no figures\n");
    return 1;
  }
  const double perBodyFull = full.frameNs / full.bodies;
  const double perBodyQuarter = quarter.frameNs / quarter.bodies;
  std::printf("bodies: full %d, quarter %d, bare %d\n", full.bodies, quarter.bodies, bare.bodies);
  std::printf("figure frame_ms %.3f ms\n", full.frameNs / 1e6);
  std::printf("figure frame_over_physics %.3f ratio\n", full.frameNs / bare.frameNs);
  std::printf("figure allocs_per_frame %.2f count\n", full.allocsPerFrame);
  std::printf("figure per_body_full_over_quarter %.3f ratio\n", perBodyFull / perBodyQuarter);
  return 0;
}
