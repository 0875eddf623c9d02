#pragma once
// The hot update's settings asset, the built-in resource "HotFixConfig" (a JSON object of the fields
// below; absent fields keep their defaults, unknown ones are refused):
//   { "isOpenUpdate": false, "resType": "AssetDatabase", "_editorListItemStates": {},
//     "assetDirectoryList": [{"path": "Resources/Data/CSV"}], "updatePublicKey": "" }
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BundleHotFix/PathStruct.h"
#include "BundleHotFix/ResType.h"

namespace BundleHotFix {

class HotFixConfig {
 public:
  static constexpr std::string_view assetName = "HotFixConfig";

  bool isOpenUpdate = false;
  ResType resType = ResType::AssetDatabase;
  std::map<std::string, bool> _editorListItemStates;  // display state of the authoring tool's lists
  std::vector<PathStruct> assetDirectoryList;         // folders the pack tool packs
  std::string updatePublicKey;                        // Base64 of the release's Ed25519 public key; empty: no updates

  /// The settings asset, loaded at first use and then kept (per game root); null (one error line) when
  /// absent or malformed.
  static HotFixConfig* Instance();
  /// The settings in text; nothing after one error line naming label when malformed.
  static std::optional<HotFixConfig> Parse(std::string_view text, std::string_view label);
};

}  // namespace BundleHotFix
