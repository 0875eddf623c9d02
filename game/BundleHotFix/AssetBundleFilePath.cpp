/*
 * Builds the folder paths of the hot update from the engine's paths, as text ending in "/"
 * wherever a folder is handed out for appending names. The captured assets folder lives in the
 * current game root, while the remembered data folder lives in the prefs and so outlasts a run.
 */
#include "BundleHotFix/AssetBundleFilePath.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "foundation/GameRoot.h"

namespace BundleHotFix {
namespace {

constexpr const char* kDataPathKey = "DataPath";

struct FilePathState {
  std::string applicationDataPath;
};

// Lets RootPath append exactly one "/": "/data//" becomes "/data", then "/data/". A lone "/" is
// kept.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string& AssetBundleFilePath::applicationDataPath() {
  return GameRoot::Current().Get<FilePathState>().applicationDataPath;
}

void AssetBundleFilePath::Init() { applicationDataPath() = GameRoot::Current().engine().paths().assetsDir.string(); }

std::string AssetBundleFilePath::ApplicationDataPath() {
  const std::string& captured = applicationDataPath();
  return captured.empty() ? GameRoot::Current().engine().paths().assetsDir.string() : captured;
}

std::string AssetBundleFilePath::RootPath() {
  engine::Engine& engine = GameRoot::Current().engine();
  const std::string dataDir = WithoutTrailingSeparators(engine.paths().dataDir.string());
  engine::Prefs& prefs = engine.prefs();
  if (dataDir.empty()) {
    engine::Log::Info("the writable data folder path is empty; using the remembered DataPath");
    return prefs.GetString(kDataPathKey) + "/";
  }
  // Written only while nothing is remembered, so a later, different data folder does not replace
  // the first one.
  if (prefs.GetString(kDataPathKey).empty()) prefs.SetString(kDataPathKey, dataDir);
  return dataDir + "/";
}

std::string AssetBundleFilePath::ServerExtensionDataPath() {
  const std::string folder = RootPath() + "ServerExtensionData";
  // With an error code the call reports failure instead of throwing; the path is returned even
  // then, after the error line.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) engine::Log::Error("the update folder " + folder + " could not be made: " + ec.message());
  return folder + "/";
}

std::string AssetBundleFilePath::StreamingPath() { return ApplicationDataPath() + "!assets/"; }

std::string AssetBundleFilePath::GetStreamingPath_for_www() {
  const std::filesystem::path packaged =
      std::filesystem::absolute(GameRoot::Current().engine().paths().StreamingAssetsDir());
  return "file://" + packaged.string() + "/";
}

}  // namespace BundleHotFix
