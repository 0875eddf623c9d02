/*
 * Holds a fixed table of ten opaque colours, indexed by slot from 0.
 */
#include "atlasgen/HerdPalette.h"

namespace atlasgen {

std::array<Rgba, 10> HerdPalette() {
  return {Hex(0xFFFFFF), Hex(0xB6C07B), Hex(0xFF9D44), Hex(0x928FFA), Hex(0xF30057),
          Hex(0xFF61AB), Hex(0x00D232), Hex(0x008F5D), Hex(0xFF6147), Hex(0xBDBDBD)};
}

}  // namespace atlasgen
