#pragma once
// A headless engine for tests: fixed 1/60 s clock, seeded random source, a fresh temporary data
// folder, the real assets, the game's components registered, and every log line captured.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace test {

/// A temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TestWorldOptions {
  uint64_t seed = 1;
  std::filesystem::path assetsDir{};  // empty: the game's own assets
  /// False: frames take the time given to RunFrame, as in the window, and physics steps when it adds up.
  bool fixedClock = true;
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {});
  ~TestWorld();

  engine::Engine& engine() { return *engine_; }
  engine::LogCapture& log() { return log_; }
  const std::filesystem::path& dataDir() const { return data_.path(); }
  void Step(int frames = 1) { engine_->RunFrames(frames); }
  /// Forgets every piece of game state, as the next start of the game begins: each service and
  /// class-wide value is made anew at its next use. The scene and the data folder stay.
  void ForgetGameState();
  /// Runs frames until the game clock has advanced by seconds.
  void StepSeconds(double seconds);

 private:
  TempDir data_;
  engine::LogCapture log_;
  std::unique_ptr<engine::Engine> engine_;
};

/// The repository's assets folder.
std::filesystem::path GameAssetsDir();

}  // namespace test
