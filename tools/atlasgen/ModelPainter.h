#pragma once
#include "atlasgen/Picture.h"

namespace atlasgen {

/// Where a model is seen from: turned about the vertical, then looked down on, in degrees.
struct ModelView {
  float yaw = -120.0f;  // from the front, a little to its right: the head points right
  float pitch = 18.0f;
};

/// A picture of one of the game's 3D models (engine/shapes) in its two colours, shaded as the
/// renderer shades it, with a dark outline and a soft shadow: the 2D icons share the 3D bodies' look.
Picture PaintModel(int shapeId, Rgba body, Rgba accent, int size, const ModelView& view = {});

}  // namespace atlasgen
