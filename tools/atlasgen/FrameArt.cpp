/*
 * Draws the interface's frames, buttons and bars by filling shapes one over another, so the order
 * of the fills is the order of the layers. Most are in greys, leaving the hue to whoever draws
 * them; ResultRow takes a colour. The last value of each sprite is its stretch border, which is
 * wider than the corner radius where it is not 0, so that rounded corners keep their form.
 */
#include "atlasgen/FrameArt.h"

namespace atlasgen {
namespace {

constexpr int kSize = 128;
constexpr glm::vec2 kCentre(64, 64);

// A rounded card filling the picture, its edge one pixel in so the anti-aliasing stays inside.
Shape Card(int width, int height, float radius) {
  // RoundBox takes a centre and half extents: a 128 pixel card gets centre 64 and half extent 63,
  // so it runs from 1 to 127.
  const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  return RoundBox(size * 0.5f, size * 0.5f - glm::vec2(1.0f), radius);
}

// A sunken track: darker under its top edge, as if lit from above.
SpriteArt Track(const char* name, float radius, int border) {
  Picture p(kSize, kSize);
  const Shape track = Card(kSize, kSize, radius);
  p.Fill(track, Grey(0.22f, 0.9f));
  // The lighter fill covers only where the track overlaps a copy of itself moved down, so a dark
  // strip that follows the corners stays along the top. The strip is 6.5 pixels for radius 26 and
  // 3 for radius 12.
  p.Fill(Intersect(track, Moved(track, {0, radius * 0.25f})), Vertical(Grey(0.3f, 0.9f), Grey(0.4f, 0.9f), 0, kSize));
  p.Fill(Outline(track, 2.0f), Grey(0.15f, 0.6f));
  return {name, std::move(p), border};
}

// A raised bar: light, with a gloss along its upper half.
SpriteArt Bar(const char* name, float radius, int border) {
  Picture p(kSize, kSize);
  const Shape bar = Card(kSize, kSize, radius);
  p.Fill(bar, Vertical(Grey(0.96f), Grey(0.78f), 0, kSize));
  // The gloss is inset by a fifth of the radius, 5.2 pixels for radius 26, and ends at 57.6 of the
  // 128 rows.
  const Shape gloss = Intersect(Grow(bar, -radius * 0.2f), Above(kSize * 0.45f));
  p.Fill(gloss, Grey(1.0f, 0.55f));
  p.Fill(Outline(bar, 2.0f), Grey(0.62f, 0.8f));
  return {name, std::move(p), border};
}

}  // namespace

SpriteArt PlainWhite() {
  Picture p(kSize, kSize);
  // The half extent is the full size, so the box reaches far past the picture and no edge pixel is
  // softened.
  p.Fill(RoundBox(kCentre, glm::vec2(kSize), 0), Grey(1.0f));
  return {"white", std::move(p), 0};
}

SpriteArt PanelBackground() {
  Picture p(kSize, kSize);
  const Shape card = Card(kSize, kSize, 28);
  p.Fill(card, Vertical(Grey(1.0f), Grey(0.9f), 0, kSize));
  p.Fill(Outline(Grow(card, -2.0f), 2.0f), Grey(1.0f, 0.5f));
  return {"panel-bg", std::move(p), 36};
}

SpriteArt Button() {
  Picture p(kSize, kSize);
  // The darker bottom edge: the same card drawn lower, under the face.
  const Shape face = RoundBox({64, 59}, {63, 58}, 28);
  // This card ends at y 127 and the face at 117, so ten pixels show below it. The gradient starts
  // at 96 because only the bottom is seen.
  p.Fill(RoundBox({64, 67}, {63, 60}, 28), Vertical(Grey(0.62f), Grey(0.5f), 96, kSize));
  p.Fill(face, Vertical(Grey(1.0f), Grey(0.86f), 0, 117));
  p.Fill(Intersect(Grow(face, -6.0f), Above(50)), Grey(1.0f, 0.6f));
  return {"button", std::move(p), 44};
}

SpriteArt RoundButton() {
  Picture p(kSize, kSize);
  // The same lip as on the square button, six pixels high here: the lower circle ends at 127, the
  // face at 121.
  p.Fill(Circle({64, 68}, 59), Vertical(Grey(0.62f), Grey(0.5f), 96, kSize));
  p.Fill(Circle({64, 62}, 59), Vertical(Grey(1.0f), Grey(0.86f), 0, 121));
  p.Fill(Ellipse({64, 36}, {38, 20}), Grey(1.0f, 0.55f));
  return {"button-round", std::move(p), 0};
}

// Each track and its fill share radius and border, so they stretch alike and the fill's corners
// match the track's.
SpriteArt SliderTrack() { return Track("slider-bg", 26, 28); }
SpriteArt SliderFill() { return Bar("slider-fill", 26, 28); }
SpriteArt ProgressTrack() { return Track("progress-bg", 12, 14); }
SpriteArt ProgressFill() { return Bar("progress-fill", 12, 14); }

SpriteArt SliderHandle() {
  Picture p(kSize, kSize);
  // The shadow goes first and sits 8 pixels lower than the knob, so it shows mainly beneath it.
  p.FillSoft(Circle({64, 70}, 52), Grey(0.0f, 0.35f), 10);
  const Shape knob = Circle({64, 62}, 54);
  p.Fill(knob, Vertical(Grey(1.0f), Grey(0.82f), 8, 116));
  p.Fill(Outline(knob, 3.0f), Grey(0.6f));
  // This gradient runs the other way, dark above and light below, so the middle looks pressed in.
  p.Fill(Circle({64, 62}, 22), Vertical(Grey(0.82f), Grey(0.94f), 40, 84));
  return {"slider-handle", std::move(p), 0};
}

SpriteArt GuideBackground() {
  Picture p(kSize, kSize);
  p.Fill(Card(kSize, kSize, 24), Grey(1.0f));
  return {"guide-bg", std::move(p), 32};
}

SpriteArt SelectFrame() {
  Picture p(kSize, kSize);
  // The frame's line lies 8 pixels inside the picture, which leaves room for the glow around it.
  const Shape frame = RoundBox(kCentre, {56, 56}, 22);
  p.FillSoft(Outline(frame, 12), Grey(1.0f, 0.45f), 10);
  p.Fill(Outline(frame, 8), Vertical(Grey(1.0f), Grey(0.85f), 0, kSize));
  return {"select-frame", std::move(p), 34};
}

SpriteArt ResultRow(const char* name, int width, int height, Rgba colour) {
  Picture p(width, height);
  const float h = static_cast<float>(height);
  const Shape row = Card(width, height, 20);
  // The gradient and the gloss scale with the row's height, but the radius and border are fixed
  // pixels, whatever size is asked for.
  p.Fill(row, Vertical(Lighten(colour, 0.2f), Shade(colour, 0.82f), 0, h));
  p.Fill(Intersect(Grow(row, -4.0f), Above(h * 0.4f)), WithAlpha(Lighten(colour, 0.5f), 0.35f));
  p.Fill(Outline(row, 3.0f), Shade(colour, 0.62f));
  return {name, std::move(p), 28};
}

}  // namespace atlasgen
