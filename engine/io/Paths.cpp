/*
 * Chooses the data folder and the assets folder, each from the first source that gives a non-empty
 * path. Resolve only works out the paths; EnsureDataDir is the step that creates a folder.
 */
#include "engine/io/Paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/log/Log.h"

#ifndef DINO_ASSETS_DIR
// Used when the build defines no folder; it is relative to the working folder.
#define DINO_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {
std::filesystem::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset; otherwise the data folder would become a relative
  // path.
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
}  // namespace

Paths Paths::Resolve(const std::optional<std::filesystem::path>& dataDirOverride) {
  Paths paths;
  if (dataDirOverride && !dataDirOverride->empty()) {
    paths.dataDir = *dataDirOverride;
  } else if (auto xdg = FromEnv("XDG_DATA_HOME"); !xdg.empty()) {
    paths.dataDir = xdg / "dinoherd";
  } else if (auto home = FromEnv("HOME"); !home.empty()) {
    paths.dataDir = home / ".local" / "share" / "dinoherd";
  } else {
    paths.dataDir = std::filesystem::current_path() / "dinoherd-data";
  }
  auto assets = FromEnv("DINOHERD_ASSETS");
  paths.assetsDir = assets.empty() ? std::filesystem::path(DINO_ASSETS_DIR) : assets;
  return paths;
}

bool Paths::EnsureDataDir() const {
  std::error_code ec;
  // A folder that already exists is no error, and the error code form reports instead of throwing.
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    Log::Error("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace engine
