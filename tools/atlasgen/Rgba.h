#pragma once
#include <cstdint>

namespace atlasgen {

/// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

/// 0xRRGGBB, opaque.
constexpr Rgba Hex(uint32_t rgb, float alpha = 1.0f) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

constexpr Rgba Grey(float level, float alpha = 1.0f) { return {level, level, level, alpha}; }

/// a at t = 0, b at t = 1, alpha included.
constexpr Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// The colour darkened (k < 1) or brightened (k > 1), alpha kept.
constexpr Rgba Shade(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

/// Part way towards white, alpha kept.
constexpr Rgba Lighten(Rgba c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }

constexpr Rgba WithAlpha(Rgba c, float alpha) { return {c.r, c.g, c.b, alpha}; }

}  // namespace atlasgen
