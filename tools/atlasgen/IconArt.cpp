/*
 * Paints six icons on square pictures of 128 pixels, with coordinates in pixels and y growing
 * downwards. Parts go down back to front through Inked, so a later part covers the rims and ends
 * of those before it. Small details such as eyes and stars are then filled on top without a rim.
 */
#include "atlasgen/IconArt.h"

#include <array>

namespace atlasgen {
namespace {

constexpr int kSize = 128;
constexpr Rgba kInk = Hex(0x2A2F45);

// Draws the shape with a dark rim of that width around it, then its fill.
void Inked(Picture& p, const Shape& shape, const Paint& paint, float rim) {
  // The grown copy must go first: the fill then hides its middle and leaves a band `rim` pixels
  // wide.
  p.Fill(Grow(shape, rim), kInk);
  p.Fill(shape, paint);
}

}  // namespace

SpriteArt Medal(int place) {
  struct Metal {
    const char* name;
    Rgba metal;
    Rgba ribbon;
  };
  static constexpr std::array<Metal, 3> kMetals{{
      {"1st", Hex(0xFFC83D), Hex(0xE53950)},
      {"2nd", Hex(0xC9D3DE), Hex(0x3F7FE0)},
      {"3rd", Hex(0xD9894A), Hex(0x3DAA5C)},
  }};
  // place - 1 is used as the index unchecked, so callers must keep place within 1 to 3.
  const Metal& m = kMetals[static_cast<size_t>(place - 1)];
  Picture p(kSize, kSize);
  const Shape left = Polygon({{42, 70}, {60, 76}, {50, 120}, {40, 110}, {28, 116}});
  const Shape right = Polygon({{86, 70}, {68, 76}, {78, 120}, {88, 110}, {100, 116}});
  // The ribbons go before the disc, whose radius of 42 hides their upper ends.
  Inked(p, left, Solid(Shade(m.ribbon, 0.85f)), 3);
  Inked(p, right, Solid(m.ribbon), 3);
  const glm::vec2 centre(64, 54);
  Inked(p, Circle(centre, 42), Vertical(Shade(m.metal, 0.85f), Shade(m.metal, 0.65f), 12, 96), 3);
  p.Fill(Circle(centre, 33), Vertical(Lighten(m.metal, 0.35f), m.metal, 20, 88));
  // The darker star is larger and sits 2 pixels lower, so it shows beneath the light one as a
  // shadow.
  p.Fill(Star(centre + glm::vec2(0, 2), 5, 22, 10), Shade(m.metal, 0.72f));
  p.Fill(Star(centre, 5, 20, 9), Lighten(m.metal, 0.55f));
  p.FillSoft(Ellipse({50, 32}, {14, 7}), Grey(1.0f, 0.7f), 6);
  return {m.name, std::move(p), 0};
}

SpriteArt PointingHand() {
  Picture p(kSize, kSize);
  const Paint glove = Vertical(Grey(1.0f), Grey(0.84f), 10, 120);
  // Back to front: thumb, folded fingers, palm, then the raised index finger over them.
  Inked(p, Capsule({44, 92}, {30, 72}, 10, 8), glove, 4);
  Inked(p, RoundBox({74, 96}, {28, 24}, 14), glove, 4);
  // The fingers stand 14 pixels apart but are 16 wide, so the one at 78 overlaps the one at 92 and
  // its rim separates them.
  for (float x : {92.0f, 78.0f}) Inked(p, Capsule({x, 70}, {x, 80}, 8, 8), glove, 3);
  Inked(p, Capsule({58, 90}, {58, 22}, 10, 9.5f), glove, 4);
  Inked(p, RoundBox({76, 122}, {22, 5}, 3), Solid(Hex(0x5B8DEF)), 3);
  return {"hand", std::move(p), 0};
}

SpriteArt Arrow() {
  Picture p(kSize, kSize);
  const Shape arrow = Polygon({{64, 14}, {106, 58}, {80, 58}, {80, 112}, {48, 112}, {48, 58}, {22, 58}}, 4);
  Inked(p, arrow, Vertical(Grey(1.0f), Grey(0.8f), 10, 116), 5);
  return {"arrow", std::move(p), 0};
}

// The edge markers turn their picture's up axis back towards the screen's centre, so this arrow points
// down: turned, its head faces the herd off screen.
SpriteArt MarkerArrow() {
  Picture p(kSize, kSize);
  // Arrow mirrored about row 64: each y becomes 128 - y, so the tip moves from 14 to 114.
  const Shape arrow = Polygon({{64, 114}, {106, 70}, {80, 70}, {80, 16}, {48, 16}, {48, 70}, {22, 70}}, 4);
  Inked(p, arrow, Vertical(Grey(1.0f), Grey(0.8f), 12, 118), 5);
  return {"marker-arrow", std::move(p), 0};
}

SpriteArt Skull() {
  Picture p(kSize, kSize);
  // Joined before inking, so one rim runs round the whole outline and none crosses between head
  // and jaw.
  const Shape head = Union({Circle({64, 54}, 38), RoundBox({64, 92}, {22, 18}, 8)});
  Inked(p, head, Vertical(Hex(0xFBF7EE), Hex(0xD8CFBF), 16, 110), 5);
  for (float x : {48.0f, 80.0f}) p.Fill(Ellipse({x, 60}, {11, 12}), kInk);
  p.Fill(Polygon({{64, 72}, {70, 84}, {58, 84}}, 1), kInk);
  for (float x : {55.0f, 64.0f, 73.0f}) p.Fill(Capsule({x, 94}, {x, 106}, 2, 2), kInk);
  return {"dead", std::move(p), 0};
}

SpriteArt Padlock() {
  Picture p(kSize, kSize);
  // A box less a smaller one leaves a band 12 pixels thick, cut off below row 70. The body starts
  // at row 58 and is painted later, so it hides the cut ends.
  const Shape shackle =
      Intersect(Subtract(RoundBox({64, 48}, {31, 36}, 30), RoundBox({64, 48}, {19, 24}, 19)), Above(70));
  Inked(p, shackle, Vertical(Hex(0xDDE3EA), Hex(0x8E9AA8), 12, 70), 4);
  Inked(p, RoundBox({64, 88}, {42, 30}, 10), Vertical(Hex(0xFFD45A), Hex(0xE09A1E), 58, 118), 4);
  p.Fill(Union({Circle({64, 82}, 8), Polygon({{60, 84}, {68, 84}, {71, 102}, {57, 102}}, 1)}), kInk);
  return {"lock", std::move(p), 0};
}

}  // namespace atlasgen
