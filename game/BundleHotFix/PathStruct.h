#pragma once
#include <string>

namespace BundleHotFix {

/// A folder to be packed, as a path below the asset root ("Resources/Data/CSV").
struct PathStruct {
  std::string path;
};

}  // namespace BundleHotFix
