#pragma once
#include <string>

#include "atlasgen/Picture.h"

namespace atlasgen {

/// One named picture of the atlas; border > 0 marks a nine-slice frame (pixels kept at each edge).
struct SpriteArt {
  std::string name;
  Picture picture;
  int border = 0;
};

}  // namespace atlasgen
