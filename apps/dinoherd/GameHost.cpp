#include "dinoherd/GameHost.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "GameComponents.h"
#include "arena/GameControl.h"
#include "data/MissionCheckMgr.h"
#include "dinoherd/Autopilot.h"
#include "dinoherd/DesktopHost.h"
#include "dinoherd/MatchRunner.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneManager.h"
#include "engine/io/AtomicFile.h"
#include "engine/runtime/StandardEngine.h"

namespace dinoherd {
namespace {
constexpr int kDefaultHeadlessMatches = 3;
// Ten seconds of game time; the boot scene needs under one.
constexpr int kBootFrameLimit = 600;

engine::EngineOptions MakeEngineOptions(const Options& options) {
  engine::EngineOptions engineOptions;
  engineOptions.fixedClock = true;
  engineOptions.seed = options.seed;
  std::optional<std::filesystem::path> dataDir;
  if (options.dataDir) dataDir = *options.dataDir;
  engineOptions.paths = engine::Paths::Resolve(dataDir);
  return engineOptions;
}

// Saves, settings and the log all live in the data folder: a game that cannot write there would
// play on and silently lose everything.
std::string DataFolderProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return "the data folder " + folder.string() + " cannot be created: " + ec.message();
  std::string error;
  const std::filesystem::path probe = folder / ".dinoherd-write-check";
  if (!engine::WriteFileAtomically(probe, "ok", &error)) {
    return "the data folder " + folder.string() + " cannot be written: " + error;
  }
  std::filesystem::remove(probe, ec);
  return {};
}
}  // namespace

GameHost::GameHost(const Options& options) : options_(options) {
  engine::Log::Init(options.logLevel);
  auto engineOptions = MakeEngineOptions(options);
  dataFolderProblem_ = DataFolderProblem(engineOptions.paths.dataDir);
  if (dataFolderProblem_.empty()) engine::Log::OpenFile(engineOptions.paths.dataDir / "dinoherd.log");
  engine_ = engine::CreateStandardEngine(std::move(engineOptions));
  RegisterGameComponents(*engine_);
  AdsAnswer answer = AdsAnswer::Success;
  ParseAdsAnswer(options.ads, answer);
  engine_->Install<engine::HostActivity>(
      std::make_unique<DesktopHost>(*engine_, engine_->paths().dataDir / "analytics.jsonl", answer));
}

GameHost::~GameHost() = default;

bool GameHost::Boot() {
  auto& scenes = engine_->Get<::engine::SceneManager>();
  scenes.OnSceneLoaded([this](const std::string& name) {
    if (name != "MainScene") return;
    // Start-up work of the main scene's services; the panel manager takes it over once the screens exist.
    MissionCheckMgr::Instance()->Init();
    // The herd count is the arena's setting; it must be in place before the first match is prepared.
    if (auto* control = engine_->FindObjectOfType<GameControl>()) control->groupCount = options_.herds;
  });
  if (scenes.LoadScene("Boot").Failed()) return false;
  // The boot scene loads the main scene by itself, 0.8 s after its first frame.
  for (int frame = 0; frame < kBootFrameLimit && scenes.ActiveSceneName() != "MainScene"; ++frame) engine_->RunFrame();
  if (scenes.ActiveSceneName() != "MainScene") return false;
  engine_->RunFrame();
  return true;
}

int GameHost::Run() {
  if (!dataFolderProblem_.empty()) {
    std::fprintf(stderr, "dinoherd: %s; choose another with --data-dir\n", dataFolderProblem_.c_str());
    return 1;
  }
  if (!options_.headless) engine::Log::Warning("this build has no window yet; running headless");
  if (!Boot()) {
    std::fprintf(stderr, "dinoherd: the game's scenes did not load; see the log in %s\n",
                 engine_->paths().dataDir.c_str());
    return 1;
  }
  const int code = PlayHeadless();
  engine_->NotifyApplicationQuit();
  return code;
}

int GameHost::PlayHeadless() {
  if (!GameControl::Instance()) {
    std::fprintf(stderr, "dinoherd: the main scene has no match controller\n");
    return 1;
  }
  Autopilot autopilot(*engine_, options_.seed);
  MatchRunner runner(*engine_, autopilot);
  if (options_.frames) runner.SetFrameBudget(*options_.frames);
  const int matches = options_.matches.value_or(options_.frames ? INT32_MAX : kDefaultHeadlessMatches);
  const auto wallStart = std::chrono::steady_clock::now();
  double gameSeconds = 0.0;
  for (int played = 1; played <= matches && runner.FrameBudget() > 0; ++played) {
    const MatchResult result = runner.PlayOne();
    gameSeconds += result.gameSeconds;
    std::printf("%s\n", FormatResult(played, result).c_str());
  }
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("dinoherd: %.1f game seconds in %.2f wall seconds, %d herds\n", gameSeconds, wallSeconds, options_.herds);
  std::printf("figure sim_speed %.1f x_realtime\n", wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0);
  return 0;
}

}  // namespace dinoherd
