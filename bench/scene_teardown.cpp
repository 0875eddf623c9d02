// Tearing down a scene: destroying every root of a large scene at once should cost the same per
// object at 16,000 objects as at 1,000 (linear), as a scene change with the full pool does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/runtime/StandardEngine.h"

namespace {

// Times one DestroyImmediate call on a list of roots and prints the cost per object at two scene
// sizes. Each iteration builds a new engine and scene, runs a frame and then measures only the
// destruction. The benchmark stores its result in a map keyed by root count, and main reads the
// keys 500 and 8000 once the runs are over, so the registered arguments and those keys must change
// together.
class Ticker : public engine::Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

std::map<int, double> nsPerObject;

void BM_Teardown(benchmark::State& state) {
  const int roots = static_cast<int>(state.range(0));
  double total = 0.0;
  for (auto _ : state) {
    engine::EngineOptions options;
    options.paths.dataDir = std::filesystem::temp_directory_path() / "dinoherd-bench-teardown";
    auto engine = engine::CreateStandardEngine(std::move(options));
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < roots; ++i) {
      engine::GameObject& root = engine->CreateObject("Root");
      root.AddComponent<Ticker>();
      engine::GameObject& child = engine->CreateObject("Child");
      child.AddComponent<Ticker>();
      child.transform().SetParent(&root.transform());
      made.push_back(&root);
    }
    engine->RunFrame();
    const auto start = std::chrono::steady_clock::now();
    engine->DestroyImmediate(made);
    const auto end = std::chrono::steady_clock::now();
    // The benchmark's own timer also covers building the scene, so the figure comes from this
    // separate sum.
    total += std::chrono::duration<double, std::nano>(end - start).count();
    benchmark::DoNotOptimize(engine->ObjectCount());
  }
  // Each root has one child, hence 2.0 * roots: at 500 roots the sum is divided by 5 iterations
  // and then by 1000 objects.
  const double perObject = total / static_cast<double>(state.iterations()) / (2.0 * roots);
  state.counters["ns_per_object"] = perObject;
  nsPerObject[roots] = perObject;
}

}  // namespace

BENCHMARK(BM_Teardown)->Arg(500)->Arg(8000)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // operator[] gives 0 for a size that was filtered out, so such a run ends here and never divides
  // by zero.
  if (nsPerObject[500] <= 0 || nsPerObject[8000] <= 0) {
    std::fprintf(stderr, "scene_teardown: a benchmark did not run; no figures\n");
    return 1;
  }
  std::printf("figure teardown_ns_per_object_16k %.1f ns\n", nsPerObject[8000]);
  std::printf("figure teardown_per_object_16k_over_1k %.2f ratio\n", nsPerObject[8000] / nsPerObject[500]);
  return 0;
}
