#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "foundation/ConvertTool.h"

namespace BundleHotFix {

/// Where the hot-update module loads from.
enum class ResType : int32_t {
  Resources = 0,      // built-in resources
  AssetBundle = 1,    // resource packs
  AssetDatabase = 2,  // the authoring tools' asset store; nothing in the game loads this way
  None = 3,           // as an argument: the loader's own current mode
};

}  // namespace BundleHotFix

template <>
struct EnumNames<BundleHotFix::ResType> {
  static constexpr std::array<std::pair<std::string_view, BundleHotFix::ResType>, 4> values{{
      {"Resources", BundleHotFix::ResType::Resources},
      {"AssetBundle", BundleHotFix::ResType::AssetBundle},
      {"AssetDatabase", BundleHotFix::ResType::AssetDatabase},
      {"None", BundleHotFix::ResType::None},
  }};
};
