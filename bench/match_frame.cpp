// Every frame of one whole match at 10 herds, played headless through the screens as the game plays it
// (hiding, reinforcements, captures and eliminations all live): how far the slowest frames stand above
// the median one, which is what a player feels as a hitch. Frames are timed by the game thread's CPU
// clock, so another program taking the core does not count as a hitch; wall-clock figures follow.
// The seeded match is played several times, each in a fresh engine, and every frame keeps its least
// time over the runs: a frame the code makes slow is slow in every run, while a virtual machine's or
// the kernel's interruptions land on different frames each time.
// Usage: match_frame [--seed N] [--herds N] [--runs N] [--frames-csv FILE]. Ends with "figure" lines.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "arena/GameControl.h"
#include "dinoherd/Autopilot.h"
#include "dinoherd/DesktopHost.h"
#include "dinoherd/MatchRunner.h"
#include "engine/assets/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/StandardEngine.h"
#include "ui/UIManager.h"

namespace {

// The boot scene and the screens need a few seconds of game time at most.
constexpr int kBootFrames = 600;
// A person looks at the main screen a moment before starting, while the last screens are made.
constexpr int kMainScreenFrames = 120;
constexpr int kSlowestShown = 5;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Frame {
  int index;  // within the match
  double cpu;
  double wall;
  int bodies;
};

struct Options {
  uint64_t seed = 1;
  int herds = 10;
  int runs = 5;
  std::string framesCsv;  // every frame's figures, for a plot or a closer look
};

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--seed" || arg == "--herds" || arg == "--runs") && i + 1 < argc) {
      char* end = nullptr;
      const long long value = std::strtoll(argv[++i], &end, 10);
      if (*end != '\0' || value < 1) return false;
      if (arg == "--seed") options.seed = static_cast<uint64_t>(value);
      if (arg == "--herds") options.herds = static_cast<int>(std::min(value, 10LL));
      if (arg == "--runs") options.runs = static_cast<int>(std::min(value, 100LL));
    } else if (arg == "--frames-csv" && i + 1 < argc) {
      options.framesCsv = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
  return values[at];
}

bool BootToMainScreen(engine::Engine& engine, int herds) {
  auto& scenes = engine.Get<engine::SceneManager>();
  scenes.OnSceneLoaded([&engine, herds](const std::string& name) {
    if (name != "MainScene") return;
    if (auto* control = engine.FindObjectOfType<GameControl>()) control->groupCount = herds;
  });
  if (scenes.LoadScene("Boot").Failed()) return false;
  for (int frame = 0; frame < kBootFrames; ++frame) {
    if (scenes.ActiveSceneName() == "MainScene" && UIManager::Instance()->curUIPanelType == PanelType::MainPanel) {
      engine.RunFrames(kMainScreenFrames);
      return true;
    }
    engine.RunFrame();
  }
  return false;
}

void PrintFigures(const std::vector<Frame>& frames, const std::string& prefix, double Frame::*clock) {
  std::vector<double> ms;
  ms.reserve(frames.size());
  for (const Frame& f : frames) ms.push_back(f.*clock * 1e3);
  const double median = Percentile(ms, 0.5);
  const double p99 = Percentile(ms, 0.99);
  const double max = *std::max_element(ms.begin(), ms.end());
  std::printf("figure %sframe_p50_ms %.3f ms\n", prefix.c_str(), median);
  std::printf("figure %sframe_p99_over_median %.3f ratio\n", prefix.c_str(), p99 / median);
  std::printf("figure %sframe_max_over_median %.3f ratio\n", prefix.c_str(), max / median);
}

// The herds grow through a match, so its last frames cost two or three times its first ones: against
// the whole match's median that growth reads as hitches. A hitch a player feels is a frame slow beside
// its neighbours, so each frame is also set against the median of the two seconds round it.
constexpr int kNeighbourFrames = 60;

void PrintLocalFigures(const std::vector<Frame>& frames, const std::string& prefix, double Frame::*clock) {
  std::vector<double> ratios;
  ratios.reserve(frames.size());
  std::vector<double> around;
  for (size_t i = 0; i < frames.size(); ++i) {
    const size_t from = i > kNeighbourFrames ? i - kNeighbourFrames : 0;
    const size_t to = std::min(frames.size(), i + kNeighbourFrames + 1);
    around.clear();
    for (size_t j = from; j < to; ++j) around.push_back(frames[j].*clock);
    auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
    std::nth_element(around.begin(), middle, around.end());
    ratios.push_back(frames[i].*clock / *middle);
  }
  std::printf("figure %sframe_p99_over_local_median %.3f ratio\n", prefix.c_str(), Percentile(ratios, 0.99));
  std::printf("figure %sframe_max_over_local_median %.3f ratio\n", prefix.c_str(),
              *std::max_element(ratios.begin(), ratios.end()));
}

bool WriteCsv(const std::vector<Frame>& frames, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  std::fprintf(out, "frame,cpu_ms,wall_ms,bodies\n");
  for (const Frame& f : frames) std::fprintf(out, "%d,%.4f,%.4f,%d\n", f.index, f.cpu * 1e3, f.wall * 1e3, f.bodies);
  return std::fclose(out) == 0;
}

struct Match {
  std::vector<Frame> frames;
  std::string result;
};

/// Plays the seeded match once in a fresh engine and data folder; false with the reason printed.
bool PlayMatch(const Options& options, Match& match) {
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("dinoherd-match-frame-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  bool ok = true;
  {
    engine::EngineOptions engineOptions;
    engineOptions.seed = options.seed;
    engineOptions.paths.dataDir = dataDir;
    engineOptions.paths.assetsDir = DINO_ASSETS_DIR;
    auto engine = engine::CreateStandardEngine(std::move(engineOptions));
    RegisterGameComponents(*engine);
    engine->Install<engine::HostActivity>(
        std::make_unique<dinoherd::DesktopHost>(*engine, dataDir / "analytics.jsonl", dinoherd::AdsAnswer::None));
    if (!BootToMainScreen(*engine, options.herds)) {
      std::fprintf(stderr, "match_frame: the game did not reach its main screen\n");
      ok = false;
    } else {
      const auto& physics = engine->Get<engine::PhysicsWorld>();
      match.frames.clear();
      match.frames.reserve(7200);
      dinoherd::Autopilot autopilot(*engine, options.seed);
      dinoherd::MatchRunner runner(*engine, autopilot, options.seed);
      runner.SetFrameStep([&] {
        // The frame that ends the match counts; the screens' frames around it do not.
        const bool inMatch = GameControl::Instance() && GameControl::Instance()->MatchRunning();
        const double cpu = ThreadSeconds();
        const double wall = WallSeconds();
        engine->RunFrame();
        if (inMatch) {
          match.frames.push_back({static_cast<int>(match.frames.size()), ThreadSeconds() - cpu, WallSeconds() - wall,
                                  physics.BodyCount()});
        }
        return true;
      });
      match.result = dinoherd::FormatResult(1, runner.PlayOne());
      if (match.frames.empty()) {
        std::fprintf(stderr, "match_frame: no frame of a running match\n");
        ok = false;
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return ok;
}

/// Keeps each frame's least times; false when the run played another match than the first.
bool KeepFastest(std::vector<Frame>& fastest, const Match& run) {
  if (run.frames.size() != fastest.size()) return false;
  for (size_t i = 0; i < fastest.size(); ++i) {
    if (run.frames[i].bodies != fastest[i].bodies) return false;
    fastest[i].cpu = std::min(fastest[i].cpu, run.frames[i].cpu);
    fastest[i].wall = std::min(fastest[i].wall, run.frames[i].wall);
  }
  return true;
}

void PrintSummary(const std::vector<Frame>& frames, int runs) {
  std::vector<Frame> slowest = frames;
  std::sort(slowest.begin(), slowest.end(), [](const Frame& a, const Frame& b) { return a.cpu > b.cpu; });
  double bodies = 0.0;
  int mostBodies = 0;
  for (const Frame& f : frames) {
    bodies += f.bodies;
    mostBodies = std::max(mostBodies, f.bodies);
  }
  std::printf("%zu frames in the match, each its least time over %d runs; bodies in physics: mean %.1f, most %d\n",
              frames.size(), runs, bodies / static_cast<double>(frames.size()), mostBodies);
  std::printf("slowest frames (match frame: CPU ms, bodies):");
  for (int i = 0; i < kSlowestShown && i < static_cast<int>(slowest.size()); ++i) {
    std::printf(" %d: %.3f, %d;", slowest[static_cast<size_t>(i)].index, slowest[static_cast<size_t>(i)].cpu * 1e3,
                slowest[static_cast<size_t>(i)].bodies);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: match_frame [--seed N] [--herds 1..10] [--runs N] [--frames-csv FILE]\n");
    return 2;
  }
  engine::Log::Init(engine::LogLevel::Error);
  Match match;
  if (!PlayMatch(options, match)) return 1;
  std::printf("%s\n", match.result.c_str());
  std::vector<Frame> frames = match.frames;
  for (int run = 2; run <= options.runs; ++run) {
    if (!PlayMatch(options, match)) return 1;
    if (!KeepFastest(frames, match)) {
      std::fprintf(stderr, "match_frame: run %d played another match than the first; no figures\n", run);
      return 1;
    }
  }
  PrintSummary(frames, options.runs);
  if (!options.framesCsv.empty() && !WriteCsv(frames, options.framesCsv)) {
    std::fprintf(stderr, "match_frame: cannot write %s\n", options.framesCsv.c_str());
    return 1;
  }
  PrintFigures(frames, "", &Frame::cpu);
  PrintLocalFigures(frames, "", &Frame::cpu);
  PrintFigures(frames, "wall_", &Frame::wall);
  PrintLocalFigures(frames, "wall_", &Frame::wall);
  return 0;
}
