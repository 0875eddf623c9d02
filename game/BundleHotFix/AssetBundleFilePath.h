#pragma once
// Where the hot update keeps its files. This desktop build takes a phone's part: the data root is
// the writable data folder, the application data path is the assets folder and the packaged assets
// are its StreamingAssets folder.
#include <string>

namespace BundleHotFix {

class AssetBundleFilePath {
 public:
  /// The application data path captured by Init; empty before. Kept per game root: a new engine starts empty.
  static std::string& applicationDataPath();

  /// Captures the application data path; the update driver calls it on the main thread at its creation.
  static void Init();
  /// applicationDataPath, or the live application data path before Init.
  static std::string ApplicationDataPath();
  /// The writable data folder followed by "/"; the first one seen is remembered under "DataPath" and
  /// stands in when the folder is later unknown.
  static std::string RootPath();
  /// RootPath + "ServerExtensionData/", created when missing.
  static std::string ServerExtensionDataPath();
  /// The application data path + "!assets/"; nothing in the game uses it.
  static std::string StreamingPath();
  /// The packaged assets folder as a URL the web request accepts, ending with "/".
  static std::string GetStreamingPath_for_www();
};

}  // namespace BundleHotFix
