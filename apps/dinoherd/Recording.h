#pragma once
// A live run written down as a replay: every raw pointer call with the frame it comes before, and in
// the window each frame's time on the real clock, the screen's size when it changes and the pauses.
#include <filesystem>
#include <optional>
#include <string>

#include "dinoherd/ReplayFile.h"
#include "engine/input/Input.h"

namespace engine {
class Engine;
}

namespace dinoherd {

class Recording final : public engine::InputListener {
 public:
  /// header holds what is known before the engine exists (seed, herds, clock, videos, saves, calendar).
  Recording(std::filesystem::path file, ReplayHeader header);
  ~Recording() override;
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  /// Hears the engine's input from now on; before its first frame.
  void Attach(engine::Engine& engine);
  void OnInput(const engine::InputEvent& event) override;
  /// Before each frame: its time on the real clock, the screen as the window has it, the pause.
  void BeforeFrame(double frameTime, bool paused);
  /// Filled in as the run learns them: the tuning in effect once the arena loaded, the content after boot.
  ReplayHeader& Header() { return replay_.header; }
  /// Writes the file after the run's last frame; false with the reason in problem.
  bool Finish(bool quit, std::string& problem);

  /// The save files as a run in dataDir will find them.
  static void ReadSaves(const std::filesystem::path& dataDir, ReplayHeader& header);

 private:
  int64_t NextFrame() const;
  ReplayEvent& Add(ReplayEvent::Kind kind);

  std::filesystem::path file_;
  Replay replay_;
  engine::Engine* engine_ = nullptr;
  std::optional<engine::Screen> screen_;
  bool paused_ = false;
};

}  // namespace dinoherd
