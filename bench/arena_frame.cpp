// The full game frame at full load on the arena scene's physics settings, on Bullet and on Box2D,
// each against its library alone replaying the same bodies and velocity changes, against the same
// frame on the first settings the arena had (capsules falling onto the ground, dynamic tree),
// against Bullet's other broadphase; and how the per-body cost holds as herds grow.
// Ends with "figure" lines: the plain ones for the library the scene plays on, the bullet_ and
// box2d_ ones for each.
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
#include "BarePlanarWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

// Both sides run these many frames from the same starting state.
constexpr int kFrames = 900;
// Long enough for every pool and result list of the game to have reached the size it keeps.
constexpr int kWarmUpFrames = 120;
// The generator's cap plus one, all alive when the timed frames begin.
constexpr int kWanderers = 51;

using Adjust = std::function<void(engine::PhysicsSettings&)>;

struct Measured {
  double frameNs = 0.0;
  double allocsPerFrame = 0.0;
  int bodies = 0;
};
std::map<std::string, Measured> measured;

// What a full-load game run leaves for its bare run: the library's world with the arena's bodies at
// the start, and the velocity changes the game gave them frame by frame.
struct Replay {
  std::unique_ptr<bench::BareWorld> world;
  std::vector<glm::vec3> changes;
  size_t bodies = 0;
};
std::map<std::string, Replay> replays;

engine::PhysicsLibrary SceneLibrary() {
  static const engine::PhysicsLibrary library = [] {
    bench::ArenaLoad arena({.herds = 1, .bodiesPerHerd = 1, .wanderers = 0, .physics = {}});
    return arena.engine().Get<engine::PhysicsWorld>().Settings().library;
  }();
  return library;
}

std::string KeyOf(engine::PhysicsLibrary library) {
  return library == engine::PhysicsLibrary::Box2D ? "box2d" : "bullet";
}

void Record(const bench::ArenaSnapshot& snapshot, Replay& replay, int frame) {
  glm::vec3* row = &replay.changes[static_cast<size_t>(frame) * replay.bodies];
  for (size_t i = 0; i < replay.bodies; ++i) {
    const engine::RigidBody* body = snapshot.sources[i];
    row[i] = body->InWorld() ? body->LastVelocityChange() : glm::vec3(0.0f);
  }
}

// The full-load game frame on the scene's flat arena played by library, recorded for the bare run.
void TimeRecordedFrame(benchmark::State& state, engine::PhysicsLibrary library) {
  const std::string key = KeyOf(library);
  bench::ArenaLoad arena(
      {.herds = 10, .bodiesPerHerd = 101, .wanderers = kWanderers, .physics = [library](engine::PhysicsSettings& s) {
         s.library = library;
       }});
  arena.engine().RunFrames(kWarmUpFrames);
  arena.TopUpWanderers(kWanderers);
  arena.engine().RunFrame();
  const bench::ArenaSnapshot snapshot = bench::TakeSnapshot(arena.engine());
  const engine::PhysicsSettings& settings = arena.engine().Get<engine::PhysicsWorld>().Settings();
  Replay& replay = replays[key];
  if (library == engine::PhysicsLibrary::Box2D)
    replay.world = std::make_unique<bench::BarePlanarWorld>(snapshot, settings);
  else
    replay.world = std::make_unique<bench::BarePhysicsWorld>(snapshot, settings);
  replay.bodies = snapshot.sources.size();
  replay.changes.assign(replay.bodies * kFrames, glm::vec3(0.0f));
  const int bodies = arena.ActiveBodies();
  const uint64_t allocationsBefore = bench::Allocations();
  int frame = 0;
  for (auto _ : state) {
    arena.engine().RunFrame();
    Record(snapshot, replay, frame++);
  }
  const double allocs = static_cast<double>(bench::Allocations() - allocationsBefore) / frame;
  state.counters["bodies"] = bodies;
  state.counters["wanderers_left"] = arena.WandererCount();
  state.counters["allocs_per_frame"] = allocs;
  measured[key] = {0.0, allocs, bodies};
}

void TimeBareReplay(benchmark::State& state, engine::PhysicsLibrary library) {
  Replay& replay = replays[KeyOf(library)];
  if (!replay.world) {
    state.SkipWithError("the full game frame on this library has to run first");
    return;
  }
  int frame = 0;
  for (auto _ : state) replay.world->Step(&replay.changes[static_cast<size_t>(frame++) * replay.bodies]);
  state.counters["bodies"] = replay.world->BodyCount();
  measured[KeyOf(library) + "_bare"].bodies = replay.world->BodyCount();
  replay.world.reset();
}

// The full-load game frame on the scene's settings changed by adjust.
void TimeGameFrame(benchmark::State& state, const Adjust& adjust, const std::string& key, int bodiesPerHerd = 101) {
  bench::ArenaLoad arena({.herds = 10, .bodiesPerHerd = bodiesPerHerd, .wanderers = kWanderers, .physics = adjust});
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
void BM_GameFrameBullet(benchmark::State& state) { TimeRecordedFrame(state, engine::PhysicsLibrary::Bullet); }
void BM_BarePhysicsBullet(benchmark::State& state) { TimeBareReplay(state, engine::PhysicsLibrary::Bullet); }
void BM_GameFrameBox2D(benchmark::State& state) { TimeRecordedFrame(state, engine::PhysicsLibrary::Box2D); }
void BM_BarePhysicsBox2D(benchmark::State& state) { TimeBareReplay(state, engine::PhysicsLibrary::Box2D); }

void BM_GameFrameOtherBroadphase(benchmark::State& state) {
  TimeGameFrame(
      state,
      [](engine::PhysicsSettings& s) {
        s.library = engine::PhysicsLibrary::Bullet;
        s.broadphase = s.broadphase == engine::Broadphase::DynamicTree ? engine::Broadphase::SweepAndPrune
                                                                       : engine::Broadphase::DynamicTree;
      },
      "other_broadphase");
}

void BM_GameFrameQuarter(benchmark::State& state) { TimeGameFrame(state, Adjust{}, "quarter", 26); }

class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    static const std::map<std::string, std::string> keys = {
        {"BM_GameFrameReference", "reference"},  {"BM_GameFrameBullet", "bullet"},
        {"BM_BarePhysicsBullet", "bullet_bare"}, {"BM_GameFrameBox2D", "box2d"},
        {"BM_BarePhysicsBox2D", "box2d_bare"},   {"BM_GameFrameOtherBroadphase", "other_broadphase"},
        {"BM_GameFrameQuarter", "quarter"}};
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const auto key = keys.find(name.substr(0, name.find('/')));
      if (key == keys.end()) continue;
      measured[key->second].frameNs = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintLibraryFigures(const std::string& prefix, const std::string& key) {
  const Measured& full = measured[key];
  const Measured& bare = measured[key + "_bare"];
  const Measured& reference = measured["reference"];
  std::printf("figure %sframe_ms %.3f ms\n", prefix.c_str(), full.frameNs / 1e6);
  std::printf("figure %sbare_physics_ms %.3f ms\n", prefix.c_str(), bare.frameNs / 1e6);
  std::printf("figure %sframe_over_reference %.3f ratio\n", prefix.c_str(), full.frameNs / reference.frameNs);
  std::printf("figure %sframe_over_physics %.3f ratio\n", prefix.c_str(), full.frameNs / bare.frameNs);
  std::printf("figure %sallocs_per_frame %.2f count\n", prefix.c_str(), full.allocsPerFrame);
}

}  // namespace

BENCHMARK(BM_GameFrameReference)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_GameFrameBullet)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_BarePhysicsBullet)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_GameFrameBox2D)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_BarePhysicsBox2D)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_GameFrameOtherBroadphase)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_GameFrameQuarter)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* key : {"reference", "bullet", "bullet_bare", "box2d", "box2d_bare", "other_broadphase", "quarter"}) {
    if (measured[key].frameNs <= 0 || measured[key].bodies == 0) {
      std::fprintf(stderr, "arena_frame: %s did not run; no figures\n", key);
      return 1;
    }
  }
  const std::string scene = KeyOf(SceneLibrary());
  const Measured& full = measured[scene];
  const Measured& quarter = measured["quarter"];
  std::printf("scene plays on %s; bodies in physics: full %d, quarter %d, bare %d, reference %d\n", scene.c_str(),
              full.bodies, quarter.bodies, measured[scene + "_bare"].bodies, measured["reference"].bodies);
  PrintLibraryFigures("", scene);
  std::printf("figure reference_frame_ms %.3f ms\n", measured["reference"].frameNs / 1e6);
  std::printf("figure frame_over_other_broadphase %.3f ratio\n",
              measured["bullet"].frameNs / measured["other_broadphase"].frameNs);
  std::printf("figure per_body_full_over_quarter %.3f ratio\n",
              (full.frameNs / full.bodies) / (quarter.frameNs / quarter.bodies));
  PrintLibraryFigures("bullet_", "bullet");
  PrintLibraryFigures("box2d_", "box2d");
  // The planar library earns the arena at 1.5 or more.
  std::printf("figure bullet_frame_over_box2d_frame %.3f ratio\n",
              measured["bullet"].frameNs / measured["box2d"].frameNs);
  return 0;
}
