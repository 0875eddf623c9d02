#pragma once
#include <cstdint>

/// Where the game loads its tables, panels and scripts from.
enum class LoadResType : int32_t {
  Resources = 0,    // the built-in resources
  AssetBundle = 1,  // the resource packs in the update folder
  None = 2,         // never assigned; loaders treat it as AssetBundle
};
