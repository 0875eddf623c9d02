/*
 * Gives a test its own engine over its own data folder: the options are filled in, the standard
 * engine is made from them and the game's components are registered before the test can reach it.
 */
#include "common/TestWorld.h"

#include <unistd.h>

#include <atomic>
#include <cmath>

#include "GameComponents.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/StandardEngine.h"
#include "foundation/GameRoot.h"

#ifndef DINO_ASSETS_DIR
#error "DINO_ASSETS_DIR must name the assets folder"
#endif

namespace test {
namespace {
std::atomic<int> counter{0};
}

TempDir::TempDir() {
  // The process id keeps apart test programs that run at once, the counter keeps apart folders
  // within one program.
  path_ = std::filesystem::temp_directory_path() /
          ("dinoherd-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids come round again, so a folder left by an earlier run under the same name is
  // emptied first.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure there instead of throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path GameAssetsDir() { return DINO_ASSETS_DIR; }

TestWorld::TestWorld(TestWorldOptions options) {
  engine::EngineOptions engineOptions;
  engineOptions.fixedClock = options.fixedClock;
  engineOptions.seed = options.seed;
  engineOptions.paths.dataDir = data_.path();
  engineOptions.paths.assetsDir = options.assetsDir.empty() ? GameAssetsDir() : options.assetsDir;
  engine_ = engine::CreateStandardEngine(std::move(engineOptions));
  RegisterGameComponents(*engine_);
}

// The engine ends first, while log_ and data_ still exist.
TestWorld::~TestWorld() { engine_.reset(); }

void TestWorld::ForgetGameState() { engine_->Get<GameRoot>().Reset(); }

void TestWorld::StepSeconds(double seconds) {
  // A part of a frame counts as a whole one: 0.11 s at 60 steps is 6.6, so 7 frames. The 1e-9
  // keeps rounding from adding a frame when the product lands a hair above 6.
  const int frames = static_cast<int>(std::ceil(seconds * engine::Time::kFixedStepsPerSecond - 1e-9));
  Step(frames);
}

}  // namespace test
