#pragma once
// Where the game reads and writes: the writable data folder and the packaged assets.
#include <filesystem>
#include <optional>

namespace engine {

struct Paths {
  std::filesystem::path dataDir;    // writable: saves, preferences, log, update folder
  std::filesystem::path assetsDir;  // read-only: Resources/, StreamingAssets/, Scenes/

  std::filesystem::path ResourcesDir() const { return assetsDir / "Resources"; }
  std::filesystem::path StreamingAssetsDir() const { return assetsDir / "StreamingAssets"; }
  std::filesystem::path ScenesDir() const { return assetsDir / "Scenes"; }

  /// dataDir: the override, else $XDG_DATA_HOME/dinoherd, else ~/.local/share/dinoherd.
  /// assetsDir: $DINOHERD_ASSETS, else the folder the build was made from.
  static Paths Resolve(const std::optional<std::filesystem::path>& dataDirOverride);
  /// Creates the data folder when missing; false (with a log line) when it cannot be made.
  bool EnsureDataDir() const;
};

}  // namespace engine
