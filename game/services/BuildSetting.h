#pragma once
#include <cstdint>
#include <string>

/// The build's switches, a settings asset read from the built-in resource "BuildSetting" at first use.
class BuildSetting {
 public:
  int32_t versionCode = 0;
  std::string versionName;
  /// The build offers rewarded videos; without, the screens hide their video buttons.
  bool IsAdVersion = true;
  /// Rewarded videos are granted at once without asking the host.
  bool IsAdCallbackSuccess = false;

  /// The asset, loaded on first use and kept; a missing or malformed asset leaves the defaults (logged).
  static BuildSetting& Instance();
  /// Reads the asset's JSON text; false (with a log line naming the field) when it is not a valid asset.
  static bool Parse(const std::string& text, BuildSetting& out);
};
