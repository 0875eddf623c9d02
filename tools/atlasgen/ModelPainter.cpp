/*
 * Renders a 3D mesh into a small picture in software. PaintModel projects the vertices along the
 * view's axes without perspective, fits them into the frame and passes each triangle to Rasterise,
 * which keeps the nearest lit colour per sample. The samples are then averaged into pixels with
 * coverage as alpha. Last come the layers, in an order that matters: shadow, ink rim, model.
 */
#include "atlasgen/ModelPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/shapes/DinoShapes.h"

namespace atlasgen {
namespace {

using glm::vec3;

// A pixel averages 4 x 4 = 16 samples, so its coverage moves in steps of 1/16. A 128-pixel picture
// is sampled on a 512 x 512 grid.
constexpr int kSamples = 4;       // per side of a pixel
constexpr float kMargin = 0.07f;  // of the picture's size, on every side
constexpr float kOutline = 2.6f;  // pixels of a 128-pixel picture
constexpr Rgba kInk = Hex(0x2A2F45);

// Unit vectors of the view. look points away from the viewer, so a larger dot product with it
// means farther off, which the depth test relies on.
struct Eye {
  vec3 right, up, look;
  vec3 toLight;
};

// The view's axes in the scene's own left-handed frame: x right, y up, z ahead.
Eye EyeFor(const ModelView& view) {
  const float yaw = glm::radians(view.yaw), pitch = glm::radians(view.pitch);
  Eye e;
  // At yaw 0 and pitch 0 this is (0, 0, 1). A positive pitch tips it downwards: the default -120
  // and 18 degrees give about (-0.82, -0.31, -0.48).
  e.look = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  e.up = {std::sin(yaw) * std::sin(pitch), std::cos(pitch), std::cos(yaw) * std::sin(pitch)};
  e.right = {std::cos(yaw), 0.0f, -std::sin(yaw)};
  // The sun over the viewer's left shoulder, as the arena's is over the camera's.
  e.toLight = glm::normalize(-0.45f * e.right + 0.75f * e.up - 0.5f * e.look);
  return e;
}

vec3 Rgb(Rgba c) { return {c.r, c.g, c.b}; }

// The colour slots and the light of the renderer's model shader (engine/render/SceneShaders.cpp).
vec3 SlotColor(float slot, vec3 body, vec3 accent) {
  // Slots are whole numbers held as floats, so the limits lie halfway between them: 1.0 falls
  // under 1.5 and gives the accent.
  if (slot < 0.5f) return body;
  if (slot < 1.5f) return accent;
  if (slot < 2.5f) return {0.1f, 0.09f, 0.12f};
  if (slot < 3.5f) return glm::mix(body, vec3(1.0f, 0.96f, 0.86f), 0.55f);
  return vec3(0.97f);
}

vec3 Lit(vec3 albedo, vec3 n, vec3 toLight) {
  // The light wraps past the edge of the lit side: a face square to the sun still gets 0.4, and
  // zero comes only at a dot product of -2/3. Squaring it below deepens the falloff, so that 0.4
  // counts as 0.16.
  const float sun = std::clamp(glm::dot(n, toLight) * 0.6f + 0.4f, 0.0f, 1.0f);
  const float sky = 0.5f + 0.5f * n.y;
  const vec3 light = vec3(0.34f, 0.38f, 0.47f) * (0.55f + 0.45f * sky) + vec3(1.0f, 0.95f, 0.86f) * 0.78f * sun * sun;
  return glm::min(albedo * light, vec3(1.0f));
}

// Depth starts at infinity, which also marks a sample that no triangle has covered; PaintModel
// tests for it when averaging.
struct Samples {
  int side;
  std::vector<float> depth;
  std::vector<vec3> colour;
  explicit Samples(int s)
      : side(s),
        depth(static_cast<size_t>(s * s), std::numeric_limits<float>::infinity()),
        colour(static_cast<size_t>(s * s)) {}
};

struct Corner {
  glm::vec2 at;  // in samples, y down
  float depth;
  vec3 normal;
  vec3 albedo;
};

// Twice the signed area of the triangle a, b, p; its sign tells on which side of the line from a
// to b the point lies.
float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

void Rasterise(Samples& s, const Corner& a, const Corner& b, const Corner& c, vec3 toLight) {
  const float area = Edge(a.at, b.at, c.at);
  // A triangle seen edge-on has no area to fill, and the weights below divide by it.
  if (std::abs(area) < 1e-9f) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.at.x, b.at.x, c.at.x}))));
  const int x1 = std::min(s.side - 1, static_cast<int>(std::ceil(std::max({a.at.x, b.at.x, c.at.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.at.y, b.at.y, c.at.y}))));
  const int y1 = std::min(s.side - 1, static_cast<int>(std::ceil(std::max({a.at.y, b.at.y, c.at.y}))));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // Each corner's weight is the share of the area opposite it, and the three sum to 1.
      // Dividing by the signed area makes them positive inside for either winding, so back faces
      // are drawn too and only the depth test hides them.
      const float wa = Edge(b.at, c.at, p) / area, wb = Edge(c.at, a.at, p) / area, wc = Edge(a.at, b.at, p) / area;
      if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
      const float depth = wa * a.depth + wb * b.depth + wc * c.depth;
      const size_t i = static_cast<size_t>(y * s.side + x);
      // At equal depth the triangle drawn first keeps the sample.
      if (depth >= s.depth[i]) continue;
      s.depth[i] = depth;
      // A blend of unit normals is shorter than 1, so it is normalised again before lighting.
      const vec3 n = glm::normalize(wa * a.normal + wb * b.normal + wc * c.normal);
      s.colour[i] = Lit(wa * a.albedo + wb * b.albedo + wc * c.albedo, n, toLight);
    }
  }
}

}  // namespace

Picture PaintModel(int shapeId, Rgba body, Rgba accent, int size, const ModelView& view) {
  const engine::ShapeMesh mesh = engine::DinoShapes::Build(shapeId, engine::Detail::Near);
  const Eye eye = EyeFor(view);
  glm::vec2 low(1e9f), high(-1e9f);
  for (const auto& v : mesh.vertices) {
    // The up axis is negated because picture rows grow downwards; high.y is therefore the model's
    // lowest point.
    const glm::vec2 flat(glm::dot(v.position, eye.right), -glm::dot(v.position, eye.up));
    low = glm::min(low, flat);
    high = glm::max(high, flat);
  }
  const int side = size * kSamples;
  const float room = static_cast<float>(side) * (1.0f - 2.0f * kMargin);
  // The longer side of the projected bounds fills the room and the other keeps its proportion. At
  // size 128 the room is 512 * 0.86, about 440 samples.
  const float scale = room / std::max(high.x - low.x, high.y - low.y);
  // Brings the middle of the bounds to the middle of the sample grid.
  const glm::vec2 offset = glm::vec2(static_cast<float>(side) * 0.5f) - (low + high) * 0.5f * scale;
  std::vector<Corner> corners;
  corners.reserve(mesh.vertices.size());
  for (const auto& v : mesh.vertices) {
    const glm::vec2 flat(glm::dot(v.position, eye.right), -glm::dot(v.position, eye.up));
    corners.push_back({flat * scale + offset, glm::dot(v.position, eye.look), v.normal,
                       SlotColor(v.colorSlot, Rgb(body), Rgb(accent))});
  }
  Samples samples(side);
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    Rasterise(samples, corners[mesh.indices[i]], corners[mesh.indices[i + 1]], corners[mesh.indices[i + 2]],
              eye.toLight);
  }
  // Each pixel: the mean of its covered samples, as much alpha as they cover.
  std::vector<Rgba> model(static_cast<size_t>(size * size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      vec3 sum(0.0f);
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const size_t i = static_cast<size_t>((y * kSamples + sy) * side + x * kSamples + sx);
          if (std::isinf(samples.depth[i])) continue;
          sum += samples.colour[i];
          ++covered;
        }
      }
      // The colour is divided by the covered samples only, so edges do not darken: with 4 of 16
      // covered, the pixel gets the mean of those 4 and alpha 0.25.
      if (covered)
        model[static_cast<size_t>(y * size + x)] = {sum.x / covered, sum.y / covered, sum.z / covered,
                                                    static_cast<float>(covered) / (kSamples * kSamples)};
    }
  }
  Picture picture(size, size);
  // Back from samples to pixels, to set the shadow at the model's foot.
  const float bottom = (high.y * scale + offset.y) / kSamples;
  const float unit = static_cast<float>(size) / 128.0f;
  picture.FillSoft(Ellipse({size * 0.5f, bottom - 2.0f * unit}, {size * 0.36f, 5.0f * unit}), Grey(0.0f, 0.22f),
                   5.0f * unit);
  // An ink rim: the model's coverage grown by the outline's width, under the model.
  const Rgba ink = Mix(Shade(body, 0.35f), kInk, 0.6f);
  // The search window's half width: at size 128, 2.6 rounds up to 3, giving 7 x 7 pixels.
  const int reach = static_cast<int>(std::ceil(kOutline * unit));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float cover = 0.0f;
      for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
          const int qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= size || qy >= size) continue;
          // Full strength within the outline's width, then a one-pixel fade: at size 128, a
          // distance of 2 gives 1 and a distance of 3 gives 0.1.
          const float fade = std::clamp(
              kOutline * unit + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)), 0.0f, 1.0f);
          cover = std::max(cover, model[static_cast<size_t>(qy * size + qx)].a * fade);
        }
      }
      // The ink also lies beneath the model itself, so the model's half-covered edge pixels blend
      // into ink instead of the shadow or empty ground.
      if (cover > 0.0f) picture.Blend(x, y, ink, cover);
    }
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgba& m = model[static_cast<size_t>(y * size + x)];
      // The alpha is passed as coverage with the colour made opaque; left in both, it would count
      // twice and 0.5 would act as 0.25.
      if (m.a > 0.0f) picture.Blend(x, y, WithAlpha(m, 1.0f), m.a);
    }
  }
  return picture;
}

}  // namespace atlasgen
