#include "BundleHotFix/AssetBundleFilePath.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

namespace BundleHotFix {
namespace {

constexpr const char* kDataPathKey = "DataPath";

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void AssetBundleFilePath::Init() { applicationDataPath = engine::Engine::Current().paths().assetsDir.string(); }

std::string AssetBundleFilePath::ApplicationDataPath() {
  return applicationDataPath.empty() ? engine::Engine::Current().paths().assetsDir.string() : applicationDataPath;
}

std::string AssetBundleFilePath::RootPath() {
  engine::Engine& engine = engine::Engine::Current();
  const std::string dataDir = WithoutTrailingSeparators(engine.paths().dataDir.string());
  engine::Prefs& prefs = engine.prefs();
  if (dataDir.empty()) {
    engine::Log::Info("the writable data folder path is empty; using the remembered DataPath");
    return prefs.GetString(kDataPathKey) + "/";
  }
  if (prefs.GetString(kDataPathKey).empty()) prefs.SetString(kDataPathKey, dataDir);
  return dataDir + "/";
}

std::string AssetBundleFilePath::ServerExtensionDataPath() {
  const std::string folder = RootPath() + "ServerExtensionData";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) engine::Log::Error("the update folder " + folder + " could not be made: " + ec.message());
  return folder + "/";
}

std::string AssetBundleFilePath::StreamingPath() { return ApplicationDataPath() + "!assets/"; }

std::string AssetBundleFilePath::GetStreamingPath_for_www() {
  const std::filesystem::path packaged =
      std::filesystem::absolute(engine::Engine::Current().paths().StreamingAssetsDir());
  return "file://" + packaged.string() + "/";
}

}  // namespace BundleHotFix
