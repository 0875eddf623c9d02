#include "dinoherd/ReplayRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "dinoherd/GameHost.h"
#include "dinoherd/ReplayFeed.h"
#include "engine/io/AtomicFile.h"

namespace dinoherd {
namespace {

/// A new empty folder under the system's temporary one; empty path when none could be made.
std::filesystem::path MakeScratchFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "dinoherd-replay-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) return {};
  return pattern;
}

bool WriteSave(const std::filesystem::path& folder, const char* name, const std::optional<std::string>& text) {
  if (!text) return true;
  std::string error;
  if (engine::WriteFileAtomically(folder / name, *text, &error)) return true;
  std::fprintf(stderr, "dinoherd: the replay's saves cannot be laid out in %s: %s\n", folder.c_str(), error.c_str());
  return false;
}

}  // namespace

int RunReplay(Options options, WindowOpener openWindow) {
  std::string problem;
  std::optional<Replay> replay = ReadReplay(*options.replay, problem);
  if (!replay) {
    std::fprintf(stderr, "dinoherd: %s cannot be replayed: %s\n", options.replay->c_str(), problem.c_str());
    return 2;
  }
  const std::filesystem::path scratch = MakeScratchFolder();
  if (scratch.empty()) {
    std::fprintf(stderr, "dinoherd: no scratch folder for the replay could be made in the temporary folder\n");
    return 1;
  }
  const ReplayHeader& header = replay->header;
  if (!WriteSave(scratch, PlayerData::kFileName, header.profile) ||
      !WriteSave(scratch, SettingData::kFileName, header.settings)) {
    return 1;
  }
  options.seed = header.seed;
  options.herds = header.herds;
  // The window the run was played in: the screen with its bars.
  options.width = header.screen.width + 2 * header.screen.x;
  options.height = header.screen.height + 2 * header.screen.y;
  options.dataDir = scratch.string();
  int code = 0;
  {
    GameHost host(options, std::move(openWindow), std::make_unique<ReplayFeed>(std::move(*replay)));
    code = host.Run();
  }
  // A failed run says to look at the log in the scratch folder; otherwise nothing of it is wanted.
  std::error_code ec;
  if (code != 1) std::filesystem::remove_all(scratch, ec);
  return code;
}

}  // namespace dinoherd
