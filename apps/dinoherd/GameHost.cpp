#include "dinoherd/GameHost.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "BundleHotFix/HotFixConfig.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "GameComponents.h"
#include "arena/GameControl.h"
#include "boot/StartGame.h"
#include "data/PlayerData.h"
#include "dinoherd/Autopilot.h"
#include "dinoherd/ContentFingerprint.h"
#include "dinoherd/DesktopHost.h"
#include "dinoherd/MatchRunner.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/io/AtomicFile.h"
#include "engine/lua/LuaState.h"
#include "engine/runtime/StandardEngine.h"
#include "ui/ShowFPS.h"
#include "ui/UIManager.h"
#include "ui/UiInspector.h"

namespace dinoherd {
namespace {
constexpr int kDefaultHeadlessMatches = 3;
// The boot scene needs under one second of game time once the update (if any) has ended. The update
// runs in real time for as long as its transfers make progress: each request ends on its own when the
// server stalls or is gone, so no limit cuts a long healthy download.
constexpr double kBootSecondsLimit = 10.0;
constexpr auto kProgressInterval = std::chrono::seconds(1);

double SecondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

engine::EngineOptions MakeEngineOptions(const Options& options, bool window) {
  engine::EngineOptions engineOptions;
  // The window runs on the real clock (physics keeps its fixed steps); headless and screenshot runs on a
  // fixed one, so that N frames are always the same game time.
  engineOptions.fixedClock = !window || options.screenshot.has_value();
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

// The zone's distance from UTC now, as the scripts' calendar of a recording keeps it.
int32_t UtcOffsetSeconds(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int32_t>(local.tm_gmtoff);
}
}  // namespace

GameHost::GameHost(const Options& options, WindowOpener openWindow, std::unique_ptr<ReplayFeed> replay)
    : options_(options), openWindow_(std::move(openWindow)), replay_(std::move(replay)) {
  engine::Log::Init(options.logLevel);
  OpenWindow();
  if (!window_) quitSignal_ = std::make_unique<QuitSignal>();
  auto engineOptions = MakeEngineOptions(options, window_ != nullptr);
  if (replay_) engineOptions.fixedClock = !replay_->Recorded().header.realClock;
  dataFolderProblem_ = DataFolderProblem(engineOptions.paths.dataDir);
  if (dataFolderProblem_.empty()) engine::Log::OpenFile(engineOptions.paths.dataDir / "dinoherd.log");
  if (options.record) StartRecording(engineOptions);
  engine_ = engine::CreateStandardEngine(std::move(engineOptions));
  RegisterGameComponents(*engine_);
  AdsAnswer answer = ChooseAdsAnswer(options.ads, window_ != nullptr, options.autoplay);
  if (replay_) answer = AdsAnswerNamed(replay_->Recorded().header.ads).value_or(answer);
  if (recording_) recording_->Header().ads = AdsAnswerName(answer);
  engine_->Install<engine::HostActivity>(
      std::make_unique<DesktopHost>(*engine_, engine_->paths().dataDir / "analytics.jsonl", answer));
  if (recording_) recording_->Attach(*engine_);
  if (replay_) replay_->Attach(*engine_);
  PinScriptWorld();
}

void GameHost::StartRecording(const engine::EngineOptions& engineOptions) {
  ReplayHeader header;
  header.gameVersion = DINOHERD_VERSION;
  header.seed = options_.seed;
  header.herds = options_.herds;
  header.realClock = !engineOptions.fixedClock;
  header.epochSeconds = static_cast<int64_t>(std::time(nullptr));
  header.utcOffsetSeconds = UtcOffsetSeconds(static_cast<std::time_t>(header.epochSeconds));
  // The saves as the boot will read them, before anything of the run can change them.
  Recording::ReadSaves(engineOptions.paths.dataDir, header);
  recording_ = std::make_unique<Recording>(*options_.record, std::move(header));
}

void GameHost::PinScriptWorld() {
  if (!recording_ && !replay_) return;
  const ReplayHeader& header = replay_ ? replay_->Recorded().header : recording_->Header();
  engine_->Install(
      std::make_unique<engine::LuaWorldPin>(engine::LuaWorldPin{.epochSeconds = header.epochSeconds,
                                                                .utcOffsetSeconds = header.utcOffsetSeconds,
                                                                .randomSeed = static_cast<int64_t>(header.seed),
                                                                .elapsed = {}}));
}

std::string GameHost::RecordingProblem() const {
  if (!options_.record) return {};
  const std::filesystem::path file = *options_.record;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return "--record " + file.string() + " is a folder";
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::string error;
  const std::filesystem::path probe = folder / ".dinoherd-record-check";
  if (!engine::WriteFileAtomically(probe, "ok", &error)) return "--record " + file.string() + ": " + error;
  std::filesystem::remove(probe, ec);
  return {};
}

GameHost::~GameHost() {
  // GL objects go while their context is current; the engine's objects before the window.
  if (window_) window_->Stop();
  // The recording listens to the engine's input until it goes.
  recording_.reset();
  engine_.reset();
}

void GameHost::OpenWindow() {
  if (options_.headless) return;
  if (!openWindow_) {
    windowProblem_ = WindowProblem::NoDisplay;
    windowReason_ = "no window in this build";
    return;
  }
  OpenedWindow opened = openWindow_(options_);
  window_ = std::move(opened.window);
  windowProblem_ = opened.problem;
  windowReason_ = std::move(opened.reason);
}

bool GameHost::StartWindow() {
  if (!window_->Start(*engine_)) return false;
  // A window is played by a person: sound too, or silence with one line when there is no device.
  engine_->Get<engine::AudioSystem>().OpenDevice();
  return true;
}

bool GameHost::StepFrame() {
  double delta = engine::Time::kFixedDeltaTime;
  if (quitSignal_ && quitSignal_->Asked()) quit_ = true;
  if (window_) {
    if (!window_->Pump()) quit_ = true;
    const double now = SecondsNow();
    if (lastFrameTime_ >= 0) delta = now - lastFrameTime_;
    lastFrameTime_ = now;
  }
  if (replay_) {
    const ReplayFeed::Frame frame = replay_->BeforeFrame();
    if (frame.beyondTheEnd) return false;
    delta = frame.frameTime;
    if (frame.quitAfter) quit_ = true;
    if (window_) KeepReplayPace(delta);
  }
  if (recording_) recording_->BeforeFrame(delta, window_ && window_->Paused());
  engine_->RunFrame(delta);
  if (options_.frames && ++windowFrames_ == *options_.frames) RecordLastFrame();
  if (window_) window_->Present();
  return !quit_;
}

void GameHost::RecordLastFrame() {
  std::string error;
  if (options_.screenshot && window_) {
    if (!window_->WriteScreenshot(*options_.screenshot, error)) {
      std::fprintf(stderr, "dinoherd: no screenshot: %s\n", error.c_str());
      screenshotFailed_ = true;
    }
  }
  if (options_.dumpUi && !DumpUi(*engine_, *options_.dumpUi, error)) {
    std::fprintf(stderr, "dinoherd: no UI dump: %s\n", error.c_str());
    dumpFailed_ = true;
  }
}

void GameHost::OpenAskedPanel() {
  if (!options_.panel) return;
  if (const std::optional<PanelType> type = ParsePanelType(*options_.panel)) UIManager::Instance()->ShowPanel(*type);
}

bool GameHost::Boot() {
  auto& scenes = engine_->Get<::engine::SceneManager>();
  scenes.OnSceneLoaded([this](const std::string& name) {
    if (name == "Boot") PointBootAtTheUpdateServer();
    if (name != "MainScene") return;
    SetUpArena();
    if (options_.showFps) engine_->CreateObject("ShowFPS").AddComponent<ShowFPS>();
  });
  if (scenes.LoadScene("Boot").Failed()) return false;
  // The boot scene loads the main scene by itself, 0.8 s after its first frame (after the update).
  double start = engine_->time().TimeSinceStart();
  auto nextProgress = std::chrono::steady_clock::now() + kProgressInterval;
  while (!quit_ && scenes.ActiveSceneName() != "MainScene") {
    const BundleHotFix::UpdateAssetBundle* update = BundleHotFix::UpdateAssetBundle::Instance();
    const bool updating = update && update->IsRunning();
    if (updating) {
      start = engine_->time().TimeSinceStart();  // the limit counts from the update's end
      if (!window_ && std::chrono::steady_clock::now() >= nextProgress) {
        ReportUpdateProgress(*update);
        nextProgress += kProgressInterval;
      }
    } else if (engine_->time().TimeSinceStart() - start >= kBootSecondsLimit) {
      break;
    }
    StepFrame();
    // The update's workers run in real time; a fixed clock would race through the wait for them.
    if (updating) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (quit_) return true;  // closed during loading: nothing is wrong
  if (scenes.ActiveSceneName() != "MainScene") return false;
  // The panel manager creates one screen per frame, then shows the main screen.
  while (!quit_ && engine_->time().TimeSinceStart() - start < kBootSecondsLimit &&
         UIManager::Instance()->curUIPanelType != PanelType::MainPanel) {
    StepFrame();
  }
  return quit_ || UIManager::Instance()->curUIPanelType == PanelType::MainPanel;
}

void GameHost::SetUpArena() {
  // The herd count and the tuning are the arena's settings, in place before the first match is prepared,
  // over what the scripts set.
  if (auto* control = engine_->FindObjectOfType<GameControl>()) control->groupCount = options_.herds;
  (replay_ ? replay_->Recorded().header.tuning : options_.tuning).Apply(*engine_);
  if (recording_) recording_->Header().tuning = MatchTuning::InEffect(*engine_);
}

bool GameHost::CheckContent() {
  if (!recording_ && !replay_) return true;
  const std::string content = ContentFingerprint();
  if (recording_) {
    recording_->Header().content = content;
    return true;
  }
  const ReplayHeader& recorded = replay_->Recorded().header;
  if (recorded.gameVersion != DINOHERD_VERSION) {
    std::fprintf(stderr, "dinoherd: %s was recorded by dinoherd %s, this is %s; it may play differently\n",
                 options_.replay->c_str(), recorded.gameVersion.c_str(), DINOHERD_VERSION);
  }
  if (content == recorded.content) return true;
  std::fprintf(stderr, "dinoherd: %s was recorded with other tables or scripts (%s) than these (%s)\n",
               options_.replay->c_str(), recorded.content.c_str(), content.c_str());
  return false;
}

void GameHost::KeepReplayPace(double frameTime) {
  const double now = SecondsNow();
  // Far behind (a slow machine, a stop in a debugger) the pace starts again from now.
  if (replayDue_ < 0 || now - replayDue_ > 0.25) replayDue_ = now;
  replayDue_ += frameTime;
  if (replayDue_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(replayDue_ - now));
}

void GameHost::ReportUpdateProgress(const BundleHotFix::UpdateAssetBundle& update) {
  if (update.totalFileCount == 0) {
    std::fprintf(stderr, "dinoherd: updating the resources: asking the server\n");
    return;
  }
  const int pack = std::min(update.downloadFileIndex, update.totalFileCount);
  std::fprintf(stderr, "dinoherd: updating the resources: pack %d of %d, %d%% of it downloaded, %d unpacked\n", pack,
               update.totalFileCount, static_cast<int>(update.singleFileDownloadProgress() * 100.0f),
               update.decompressFileIndex - 1);
}

void GameHost::PointBootAtTheUpdateServer() {
  if (!options_.updateServer) return;
  auto* start = engine_->FindObjectOfType<StartGame>();
  auto* driver = BundleHotFix::UpdateAssetBundle::Instance();
  if (!start || !driver) {
    engine::Log::Error("the boot scene has no StartGame or UpdateAssetBundle; no update");
    return;
  }
  start->isCheckFixUpdate = true;
  driver->serverAddr = *options_.updateServer;
  if (options_.updateKey) {
    if (auto* config = BundleHotFix::HotFixConfig::Instance()) config->updatePublicKey = *options_.updateKey;
  }
}

int GameHost::Run() {
  if (!dataFolderProblem_.empty()) {
    std::fprintf(stderr, "dinoherd: %s; choose another with --data-dir\n", dataFolderProblem_.c_str());
    return 1;
  }
  if (windowProblem_ == WindowProblem::NoGl) {
    std::fprintf(stderr, "dinoherd: %s\n", windowReason_.c_str());
    return 1;
  }
  if (windowProblem_ == WindowProblem::NoDisplay) {
    std::fprintf(stderr, "dinoherd: %s; running headless\n", windowReason_.c_str());
  }
  if (const std::string problem = RecordingProblem(); !problem.empty()) {
    std::fprintf(stderr, "dinoherd: %s\n", problem.c_str());
    return 2;
  }
  if (window_ && !StartWindow()) {
    std::fprintf(stderr, "dinoherd: the renderer cannot draw with this OpenGL; see the log in %s\n",
                 engine_->paths().dataDir.c_str());
    return 1;
  }
  windowFrames_ = 0;
  if (!Boot()) {
    std::fprintf(stderr, "dinoherd: the game's scenes did not load; see the log in %s\n",
                 engine_->paths().dataDir.c_str());
    return 1;
  }
  if (!CheckContent()) return 2;
  OpenAskedPanel();
  int code = 0;
  if (!quit_) code = replay_ ? PlayReplay() : window_ ? PlayInWindow() : PlayHeadless();
  engine_->NotifyApplicationQuit();
  std::string problem;
  if (recording_ && !recording_->Finish(quit_, problem)) {
    std::fprintf(stderr, "dinoherd: the replay was not written to %s: %s\n", options_.record->c_str(), problem.c_str());
    if (code == 0) code = 1;
  }
  if (code == 0 && dumpFailed_) return 1;
  // A screenshot asked for but not written (no window, or a write error) is a failed run.
  if (code == 0 && options_.screenshot && (!window_ || screenshotFailed_)) {
    if (!window_) std::fprintf(stderr, "dinoherd: no window, so no screenshot\n");
    return 1;
  }
  return code;
}

int GameHost::PlayHeadless() {
  if (!GameControl::Instance()) {
    std::fprintf(stderr, "dinoherd: the main scene has no match controller\n");
    return 1;
  }
  Autopilot autopilot(*engine_, options_.seed);
  MatchRunner runner(*engine_, autopilot, options_.seed);
  runner.SetFrameStep([this] { return StepFrame(); });
  windowFrames_ = 0;
  if (options_.frames) runner.SetFrameBudget(*options_.frames);
  const int matches = options_.matches.value_or(options_.frames ? INT32_MAX : kDefaultHeadlessMatches);
  const auto wallStart = std::chrono::steady_clock::now();
  double gameSeconds = 0.0;
  for (int played = 1; played <= matches && runner.FrameBudget() > 0; ++played) {
    const MatchResult result = runner.PlayOne();
    if (result.ending.empty()) {
      std::fprintf(stderr, "dinoherd: match %d did not start from the screens\n", played);
      return 1;
    }
    gameSeconds += result.gameSeconds;
    std::printf("%s\n", FormatResult(played, result).c_str());
    if (result.ending == "quit") break;
  }
  std::printf("profile: score %d, best size %d\n", PlayerData::Instance()->Score(),
              PlayerData::Instance()->HightCount());
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("dinoherd: %.1f game seconds in %.2f wall seconds, %d herds\n", gameSeconds, wallSeconds, options_.herds);
  std::printf("figure sim_speed %.1f x_realtime\n", wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0);
  return 0;
}

int GameHost::PlayInWindow() {
  if (!GameControl::Instance()) {
    std::fprintf(stderr, "dinoherd: the main scene has no match controller\n");
    return 1;
  }
  std::unique_ptr<Autopilot> autopilot;
  if (options_.autoplay) autopilot = std::make_unique<Autopilot>(*engine_, options_.seed);
  MatchRunner runner = autopilot ? MatchRunner(*engine_, *autopilot, options_.seed) : MatchRunner(*engine_);
  runner.SetFrameStep([this] { return StepFrame(); });
  windowFrames_ = 0;
  if (options_.frames) runner.SetFrameBudget(*options_.frames);
  const auto start = std::chrono::steady_clock::now();
  const double waited = window_->SecondsWaited();
  PlayMatchesAsShown(runner, options_.matches.value_or(INT32_MAX));
  // How the frames were paced, for anyone checking the rate: the log file keeps it.
  char pacing[128];
  std::snprintf(pacing, sizeof pacing, "window: %d frames in %.2f s, %.2f s of it waiting for their turn",
                windowFrames_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                window_->SecondsWaited() - waited);
  engine::Log::Info(pacing);
  return 0;
}

int GameHost::PlayReplay() {
  if (!GameControl::Instance()) {
    std::fprintf(stderr, "dinoherd: the main scene has no match controller\n");
    return 1;
  }
  // The recorded touches press the buttons; the runner only watches, as it does for a person.
  MatchRunner runner(*engine_);
  runner.SetFrameStep([this] { return StepFrame(); });
  runner.SetFrameBudget(replay_->Recorded().lastFrame - static_cast<int64_t>(engine_->time().FrameCount()));
  PlayMatchesAsShown(runner, INT32_MAX);
  return 0;
}

void GameHost::PlayMatchesAsShown(MatchRunner& runner, int matches) {
  for (int played = 1; played <= matches && runner.FrameBudget() > 0; ++played) {
    const MatchResult result = runner.PlayOne();
    // Frames that ran out, or a quit, before a match began end the run, not a match.
    if (result.herds.empty()) break;
    std::printf("%s\n", FormatResult(played, result).c_str());
    if (result.ending == "quit") break;
  }
  std::printf("profile: score %d, best size %d\n", PlayerData::Instance()->Score(),
              PlayerData::Instance()->HightCount());
}

}  // namespace dinoherd
