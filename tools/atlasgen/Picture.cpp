/*
 * Turns signed distances into painted pixels. Fill and FillSoft sample the shape at each pixel's
 * centre, convert the distance to coverage and hand it to Blend, which composites over what is
 * already there. A picture starts fully transparent, and the order of calls is the order of
 * layers.
 */
#include "atlasgen/Picture.h"

#include <algorithm>

namespace atlasgen {

Paint Solid(Rgba colour) {
  return [colour](glm::vec2) { return colour; };
}

Paint Vertical(Rgba top, Rgba bottom, float y0, float y1) {
  // y0 and y1 must differ, since their distance is the divisor; rows beyond them keep the end
  // colours.
  return [=](glm::vec2 p) { return Mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

Picture::Picture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

void Picture::Fill(const Shape& shape, const Paint& paint) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const glm::vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // An edge through the pixel's centre covers half of it; half a pixel further in covers it
      // all.
      const float coverage = std::clamp(0.5f - shape(centre), 0.0f, 1.0f);
      if (coverage > 0.0f) Blend(x, y, paint(centre), coverage);
    }
  }
}

void Picture::Fill(const Shape& shape, Rgba colour) { Fill(shape, Solid(colour)); }

void Picture::FillSoft(const Shape& shape, Rgba colour, float softness) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const glm::vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // The ramp is centred on the edge: a softness of 6 runs from 3 pixels inside to 3 outside.
      // Smoothstep then flattens both ends.
      const float t = std::clamp(0.5f - shape(centre) / softness, 0.0f, 1.0f);
      const float coverage = t * t * (3.0f - 2.0f * t);
      if (coverage > 0.0f) Blend(x, y, colour, coverage);
    }
  }
}

void Picture::Blend(int x, int y, Rgba colour, float coverage) {
  Rgba& under = At(x, y);
  const float a = colour.a * coverage;
  const float out = a + under.a * (1.0f - a);
  // Nothing visible in either layer: leave the pixel and avoid dividing by zero.
  if (out <= 0.0f) return;
  const float keep = under.a * (1.0f - a);
  // Dividing by the new alpha keeps the colour straight, so paint over an empty pixel keeps its
  // own colour undarkened.
  under = {(colour.r * a + under.r * keep) / out, (colour.g * a + under.g * keep) / out,
           (colour.b * a + under.b * keep) / out, out};
}

}  // namespace atlasgen
