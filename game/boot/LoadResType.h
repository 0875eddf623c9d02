#pragma once
#include <cstdint>

/// Where the game loads its tables, panels and scripts from.
enum class LoadResType : int32_t {
  Resources = 0,    // the built-in resources
  AssetBundle = 1,  // the resource packs in the update folder
  None = 2,         // never assigned; loaders treat it as AssetBundle
};

#include <string_view>

/// The value's name ("AssetBundle"), as the boot log writes it.
constexpr std::string_view LoadResTypeName(LoadResType type) {
  switch (type) {
    case LoadResType::Resources:
      return "Resources";
    case LoadResType::AssetBundle:
      return "AssetBundle";
    case LoadResType::None:
      return "None";
  }
  return "";
}
