#pragma once
#include <functional>
#include <vector>

#include "atlasgen/Rgba.h"
#include "atlasgen/Shapes.h"

namespace atlasgen {

/// How a filled shape is coloured at each point.
using Paint = std::function<Rgba(glm::vec2)>;

/// One colour everywhere.
Paint Solid(Rgba colour);
/// A top-to-bottom blend between rows y0 and y1.
Paint Vertical(Rgba top, Rgba bottom, float y0, float y1);

/// A straight-alpha RGBA picture painted with anti-aliased shapes, back to front.
class Picture {
 public:
  Picture(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba& At(int x, int y) { return pixels_[static_cast<size_t>(y * width_ + x)]; }
  const Rgba& At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }

  /// Lays the shape over what is there, with a one-pixel soft edge.
  void Fill(const Shape& shape, const Paint& paint);
  void Fill(const Shape& shape, Rgba colour);
  /// The same with an edge `softness` pixels wide (shadows, glows).
  void FillSoft(const Shape& shape, Rgba colour, float softness);
  /// Lays colour over one pixel, covering that share of it.
  void Blend(int x, int y, Rgba colour, float coverage);

 private:
  int width_;
  int height_;
  std::vector<Rgba> pixels_;
};

}  // namespace atlasgen
