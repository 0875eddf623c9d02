#include "dinoherd/GameHost.h"

#include <cstdio>

#include "GameComponents.h"
#include "engine/core/SceneManager.h"

namespace dinoherd {
namespace {
constexpr int kDefaultHeadlessFrames = 600;

engine::EngineOptions MakeEngineOptions(const Options& options) {
  engine::EngineOptions engineOptions;
  engineOptions.fixedClock = true;
  engineOptions.seed = options.seed;
  std::optional<std::filesystem::path> dataDir;
  if (options.dataDir) dataDir = *options.dataDir;
  engineOptions.paths = engine::Paths::Resolve(dataDir);
  return engineOptions;
}
}  // namespace

GameHost::GameHost(const Options& options) : options_(options) {
  engine::Log::Init(options.logLevel);
  auto engineOptions = MakeEngineOptions(options);
  if (engineOptions.paths.EnsureDataDir()) engine::Log::OpenFile(engineOptions.paths.dataDir / "dinoherd.log");
  engine_ = std::make_unique<engine::Engine>(std::move(engineOptions));
  RegisterGameComponents(engine_->registry());
}

GameHost::~GameHost() = default;

bool GameHost::Boot() {
  if (!engine_->scenes().LoadScene("Boot")) return false;
  engine_->RunFrame();
  return engine_->scenes().LoadScene("MainScene");
}

int GameHost::Run() {
  if (!options_.headless) engine::Log::Warning("this build has no window yet; running headless");
  if (!Boot()) {
    std::fprintf(stderr, "dinoherd: the game's scenes did not load; see the log in %s\n",
                 engine_->paths().dataDir.c_str());
    return 1;
  }
  const int frames = options_.frames.value_or(kDefaultHeadlessFrames);
  engine_->RunFrames(frames);
  engine_->NotifyApplicationQuit();
  std::printf("%s\n", Summary(frames).c_str());
  return 0;
}

std::string GameHost::Summary(int frames) const {
  char line[256];
  std::snprintf(line, sizeof line, "dinoherd: scene %s, %d frames, %.2f game seconds, %zu objects",
                engine_->scenes().ActiveSceneName().c_str(), frames, engine_->time().TimeSinceStart(),
                engine_->Objects().size());
  return line;
}

}  // namespace dinoherd
