#include "engine/shapes/DinoShapes.h"

#include <cmath>

namespace engine {
namespace {

using glm::vec3;

// The parts below are laid out within 1.1 of the axis; the models are drawn this much larger.
constexpr float kGrowth = 1.5f;

const PartStyle kTorso{ColorSlot::Body, Limb::Rigid, {}, true};
const PartStyle kBody{ColorSlot::Body};
const PartStyle kAccent{ColorSlot::Accent};
const PartStyle kHorn{ColorSlot::Dark};
const PartStyle kClaw{ColorSlot::Dark, Limb::Rigid, {}, false, true};
// Small parts left out of the cheaper cuts, where they would be a pixel or two.
const PartStyle kSmall{ColorSlot::Body, Limb::Rigid, {}, false, true};
const PartStyle kSmallAccent{ColorSlot::Accent, Limb::Rigid, {}, false, true};

PartStyle LegStyle(Limb limb, float hipY, float hipZ, bool fine = false) {
  return {ColorSlot::Body, limb, {hipY, hipZ}, false, fine};
}

// Big friendly eyes on both sides of the head, a little forward and up: a white with a dark pupil.
void Eyes(MeshBuilder& b, vec3 head, vec3 radii, float size = 0.11f) {
  for (const float side : {-1.0f, 1.0f}) {
    const vec3 onSphere = glm::normalize(vec3(0.62f * side, 0.38f, 0.68f));
    const vec3 at = head + onSphere * radii;
    const vec3 out = glm::normalize(onSphere / radii);
    b.Ellipsoid(at - out * (size * 0.35f), vec3(size), {ColorSlot::White, Limb::Rigid, {}, false, true});
    b.Ellipsoid(at + out * (size * 0.3f) + vec3(0, 0, size * 0.2f), vec3(size * 0.62f), kClaw);
  }
}

// A biped's two legs: a round thigh at the hip, a shin, a long foot; they swing about the hip.
void TwoLegs(MeshBuilder& b, float hipY, float hipZ, float spread, float thick) {
  const Limb limbs[2] = {Limb::LegA, Limb::LegB};
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -spread : spread;
    const PartStyle leg = LegStyle(limbs[i], hipY, hipZ);
    const PartStyle small = LegStyle(limbs[i], hipY, hipZ, true);
    b.Ellipsoid({x, hipY - thick * 0.4f, hipZ + 0.04f}, {thick * 1.15f, thick * 1.7f, thick * 1.6f}, small);
    // The shin's round end stands on the ground, so the far cut keeps its feet without the foot.
    b.Tube({x, hipY - thick * 1.2f, hipZ + 0.02f}, {x, thick * 0.65f, hipZ - 0.02f}, thick * 0.9f, thick * 0.65f, leg);
    b.Ellipsoid({x, 0.09f, hipZ + thick * 0.7f}, {thick * 0.85f, 0.09f, thick * 1.5f}, small);
  }
}

// A walker's four legs as stout columns with round feet; diagonal pairs swing together.
void FourLegs(MeshBuilder& b, float hipY, float front, float back, float spread, float thick) {
  for (const float z : {front, back}) {
    for (const float side : {-1.0f, 1.0f}) {
      const Limb limb = (z == front) == (side < 0.0f) ? Limb::LegA : Limb::LegB;
      b.Tube({side * spread, hipY, z}, {side * spread, thick * 0.85f, z + 0.03f}, thick, thick * 0.85f,
             LegStyle(limb, hipY, z));
      b.Ellipsoid({side * spread, 0.1f, z + 0.07f}, {thick * 1.05f, 0.1f, thick * 1.2f}, LegStyle(limb, hipY, z, true));
    }
  }
}

// The height of the top of an upright ellipsoid at depth z, for parts that sit on a back.
float TopAt(vec3 centre, vec3 radii, float z) {
  const float t = (z - centre.z) / radii.z;
  return centre.y + radii.y * std::sqrt(std::max(0.0f, 1.0f - t * t));
}

void Plain(MeshBuilder& b) {
  const vec3 body(0, 1.0f, -0.05f), bodyR(0.62f, 0.52f, 0.7f);
  b.Ellipsoid(body, bodyR, kTorso);
  b.Tube({0, 1.2f, 0.45f}, {0, 1.5f, 0.58f}, 0.28f, 0.24f, kBody);
  const vec3 head(0, 1.62f, 0.66f), headR(0.36f, 0.32f, 0.38f);
  b.Ellipsoid(head, headR, kTorso);
  Eyes(b, head, headR);
  b.Tube({0, 1.05f, -0.62f}, {0, 0.95f, -1.02f}, 0.28f, 0.08f, kBody);
  FourLegs(b, 0.75f, 0.3f, -0.38f, 0.36f, 0.17f);
}

void Raptor(MeshBuilder& b) {
  b.SetRaise(-0.18f);
  const vec3 body(0, 1.3f, -0.08f), bodyR(0.5f, 0.47f, 0.66f);
  b.Ellipsoid(body, bodyR, kTorso, -8.0f);
  for (const float z : {-0.38f, -0.08f, 0.22f}) {
    b.Ellipsoid({0, TopAt(body, bodyR, z) - 0.05f, z}, {0.34f, 0.09f, 0.085f}, kSmallAccent);
  }
  b.Tube({0, 1.55f, 0.38f}, {0, 1.95f, 0.55f}, 0.22f, 0.18f, kBody);
  const vec3 head(0, 2.05f, 0.62f), headR(0.3f, 0.27f, 0.34f);
  b.Ellipsoid(head, headR, kTorso, -6.0f);
  b.Ellipsoid({0, 1.96f, 0.88f}, {0.2f, 0.15f, 0.17f}, kTorso);
  Eyes(b, head, headR, 0.1f);
  b.Tube({0, 1.35f, -0.62f}, {0, 1.62f, -0.98f}, 0.26f, 0.07f, kBody);
  for (const float side : {-1.0f, 1.0f}) {
    b.Tube({side * 0.3f, 1.32f, 0.4f}, {side * 0.3f, 1.08f, 0.6f}, 0.08f, 0.06f, kSmall);
  }
  b.SetRaise(0.0f);
  TwoLegs(b, 0.92f, -0.14f, 0.27f, 0.17f);
}

void Trex(MeshBuilder& b) {
  b.SetRaise(-0.12f);
  const vec3 body(0, 1.35f, -0.2f), bodyR(0.6f, 0.58f, 0.68f);
  b.Ellipsoid(body, bodyR, kTorso, -10.0f);
  const vec3 head(0, 2.1f, 0.44f), headR(0.5f, 0.42f, 0.52f);
  b.Ellipsoid(head, headR, kTorso, -4.0f);
  // The jaw in the light accent, hinged under the big head.
  b.Ellipsoid({0, 1.8f, 0.56f}, {0.4f, 0.17f, 0.42f}, kAccent);
  b.Ellipsoid({0, 2.42f, 0.28f}, {0.3f, 0.12f, 0.22f}, kSmall);
  Eyes(b, head + vec3(0, 0.04f, 0), headR, 0.12f);
  b.Tube({0, 1.45f, -0.78f}, {0, 1.55f, -1.02f}, 0.34f, 0.08f, kBody);
  for (const float side : {-1.0f, 1.0f}) {
    b.Tube({side * 0.38f, 1.38f, 0.34f}, {side * 0.36f, 1.2f, 0.5f}, 0.07f, 0.05f, kSmall);
  }
  b.SetRaise(0.0f);
  TwoLegs(b, 0.96f, -0.28f, 0.36f, 0.19f);
}

void Stego(MeshBuilder& b) {
  const vec3 body(0, 1.0f, -0.05f), bodyR(0.6f, 0.55f, 0.78f);
  b.Ellipsoid(body, bodyR, kTorso);
  // Two rows of plates along the back, tallest over the hips.
  const float plates[][2] = {{0.45f, 0.22f}, {0.15f, 0.3f}, {-0.18f, 0.34f}, {-0.5f, 0.27f}};
  for (const auto& [z, height] : plates) {
    for (const float side : {-1.0f, 1.0f}) {
      const float x = side * 0.12f;
      // From far off one row reads as the plates.
      b.Ellipsoid({x, TopAt(body, bodyR, z) + height * 0.55f, z + side * 0.06f}, {0.06f, height, 0.16f},
                  side < 0.0f ? kAccent : kSmallAccent, 0.0f, side * -12.0f);
    }
  }
  const vec3 head(0, 0.75f, 0.78f), headR(0.24f, 0.22f, 0.28f);
  b.Tube({0, 0.95f, 0.6f}, head, 0.24f, 0.2f, kBody);
  b.Ellipsoid(head, headR, kTorso, 10.0f);
  Eyes(b, head, headR, 0.085f);
  b.Tube({0, 0.95f, -0.75f}, {0, 0.95f, -1.02f}, 0.24f, 0.07f, kBody);
  for (const float side : {-1.0f, 1.0f}) b.Tube({0, 1.02f, -0.9f}, {side * 0.28f, 1.2f, -0.92f}, 0.05f, 0.02f, kClaw);
  FourLegs(b, 0.75f, 0.38f, -0.42f, 0.36f, 0.17f);
}

void Tricera(MeshBuilder& b) {
  const vec3 body(0, 0.98f, -0.2f), bodyR(0.64f, 0.55f, 0.72f);
  b.Ellipsoid(body, bodyR, kTorso);
  // The frill stands up behind the head like a wide round shield.
  b.Ellipsoid({0, 1.36f, 0.42f}, {0.72f, 0.54f, 0.1f}, kAccent, 15.0f);
  const vec3 head(0, 0.98f, 0.66f), headR(0.38f, 0.34f, 0.36f);
  b.Ellipsoid(head, headR, kTorso);
  b.Ellipsoid({0, 0.86f, 0.94f}, {0.18f, 0.17f, 0.14f}, kTorso);
  Eyes(b, head + vec3(0, 0.02f, 0.02f), headR, 0.09f);
  for (const float side : {-1.0f, 1.0f}) {
    b.Tube({side * 0.17f, 1.24f, 0.76f}, {side * 0.22f, 1.62f, 0.96f}, 0.07f, 0.015f, kHorn);
  }
  b.Tube({0, 1.0f, 0.98f}, {0, 1.14f, 1.06f}, 0.05f, 0.012f, kClaw);
  b.Tube({0, 0.95f, -0.85f}, {0, 0.85f, -1.02f}, 0.24f, 0.07f, kBody);
  FourLegs(b, 0.7f, 0.2f, -0.55f, 0.4f, 0.18f);
}

void Bronto(MeshBuilder& b) {
  const vec3 body(0, 1.05f, -0.2f), bodyR(0.6f, 0.55f, 0.72f);
  b.Ellipsoid(body, bodyR, kTorso);
  // The long neck rises in three steps to a small head held high.
  b.Tube({0, 1.3f, 0.28f}, {0, 2.0f, 0.55f}, 0.27f, 0.2f, kTorso);
  b.Tube({0, 2.0f, 0.55f}, {0, 2.65f, 0.7f}, 0.2f, 0.16f, kTorso);
  const vec3 head(0, 2.82f, 0.78f), headR(0.22f, 0.19f, 0.28f);
  b.Ellipsoid(head, headR, kAccent);
  Eyes(b, head, headR, 0.08f);
  b.Tube({0, 1.1f, -0.8f}, {0, 0.9f, -1.03f}, 0.26f, 0.06f, kBody);
  FourLegs(b, 0.8f, 0.18f, -0.55f, 0.36f, 0.19f);
}

void Ankylo(MeshBuilder& b) {
  const vec3 body(0, 0.72f, -0.08f), bodyR(0.74f, 0.42f, 0.78f);
  b.Ellipsoid(body, bodyR, kTorso);
  // A wide armoured shell over the back, studded.
  const vec3 shell(0, 0.86f, -0.08f), shellR(0.78f, 0.4f, 0.8f);
  b.Ellipsoid(shell, shellR, kAccent);
  for (const float x : {-0.42f, 0.0f, 0.42f}) {
    for (const float z : {-0.45f, 0.0f, 0.4f}) {
      const float y = TopAt(shell, shellR, z) - (std::abs(x) > 0.1f ? 0.12f : 0.02f);
      b.Ellipsoid({x, y, z}, {0.11f, 0.08f, 0.11f}, kClaw);
    }
  }
  const vec3 head(0, 0.62f, 0.8f), headR(0.32f, 0.24f, 0.26f);
  b.Ellipsoid(head, headR, kTorso);
  Eyes(b, head, headR, 0.08f);
  // The tail ends in a bony club.
  b.Tube({0, 0.72f, -0.78f}, {0, 0.62f, -0.9f}, 0.16f, 0.1f, kBody);
  b.Ellipsoid({0, 0.62f, -0.92f}, {0.24f, 0.16f, 0.16f}, kAccent);
  FourLegs(b, 0.5f, 0.36f, -0.4f, 0.5f, 0.16f);
}

void Ptera(MeshBuilder& b) {
  const vec3 body(0, 1.3f, -0.05f), bodyR(0.34f, 0.4f, 0.45f);
  b.Ellipsoid(body, bodyR, kTorso);
  // Wings spread wide to both sides: the flier's shape from above.
  for (const float side : {-1.0f, 1.0f}) {
    b.Ellipsoid({side * 0.62f, 1.5f, -0.08f}, {0.48f, 0.05f, 0.36f}, kAccent, 0.0f, side * 14.0f);
    b.Tube({side * 0.25f, 1.55f, 0.12f}, {side * 1.02f, 1.72f, 0.05f}, 0.06f, 0.03f, kBody);
  }
  b.Tube({0, 1.55f, 0.25f}, {0, 1.9f, 0.34f}, 0.15f, 0.13f, kBody);
  const vec3 head(0, 2.0f, 0.42f), headR(0.2f, 0.2f, 0.24f);
  b.Ellipsoid(head, headR, kTorso);
  b.Tube({0, 1.97f, 0.55f}, {0, 1.9f, 0.98f}, 0.08f, 0.02f, kBody);
  b.Tube({0, 2.08f, 0.3f}, {0, 2.3f, -0.1f}, 0.07f, 0.02f, kAccent);
  Eyes(b, head, headR, 0.08f);
  TwoLegs(b, 0.95f, -0.05f, 0.16f, 0.1f);
}

void Spino(MeshBuilder& b) {
  b.SetRaise(-0.15f);
  const vec3 body(0, 1.3f, -0.1f), bodyR(0.48f, 0.45f, 0.66f);
  b.Ellipsoid(body, bodyR, kTorso, -6.0f);
  // A tall sail along the back.
  b.Ellipsoid({0, 1.95f, -0.12f}, {0.06f, 0.55f, 0.55f}, kAccent);
  b.Tube({0, 1.5f, 0.38f}, {0, 1.82f, 0.52f}, 0.2f, 0.17f, kBody);
  const vec3 head(0, 1.9f, 0.6f), headR(0.24f, 0.22f, 0.28f);
  b.Ellipsoid(head, headR, kTorso);
  b.Ellipsoid({0, 1.82f, 0.86f}, {0.13f, 0.11f, 0.2f}, kTorso);
  Eyes(b, head, headR, 0.085f);
  b.Tube({0, 1.3f, -0.65f}, {0, 1.3f, -1.02f}, 0.24f, 0.06f, kBody);
  b.SetRaise(0.0f);
  TwoLegs(b, 0.95f, -0.18f, 0.27f, 0.17f);
}

void Pachy(MeshBuilder& b) {
  b.SetRaise(-0.12f);
  const vec3 body(0, 1.22f, -0.12f), bodyR(0.5f, 0.52f, 0.56f);
  b.Ellipsoid(body, bodyR, kTorso, -8.0f);
  const vec3 head(0, 1.9f, 0.45f), headR(0.34f, 0.3f, 0.34f);
  b.Ellipsoid(head, headR, kTorso);
  // The thick dome on top of the head, ringed with little knobs.
  b.Ellipsoid({0, 2.1f, 0.38f}, {0.37f, 0.3f, 0.36f}, kAccent);
  for (const float side : {-1.0f, 1.0f}) b.Ellipsoid({side * 0.3f, 1.98f, 0.2f}, vec3(0.07f), kClaw);
  b.Ellipsoid({0, 1.76f, 0.72f}, {0.18f, 0.15f, 0.14f}, kTorso);
  Eyes(b, head + vec3(0, -0.05f, 0.02f), headR, 0.1f);
  b.Tube({0, 1.22f, -0.6f}, {0, 1.3f, -1.0f}, 0.24f, 0.06f, kBody);
  b.SetRaise(0.0f);
  TwoLegs(b, 0.88f, -0.16f, 0.28f, 0.16f);
}

void Para(MeshBuilder& b) {
  b.SetRaise(-0.15f);
  const vec3 body(0, 1.28f, -0.1f), bodyR(0.5f, 0.46f, 0.64f);
  b.Ellipsoid(body, bodyR, kTorso, -6.0f);
  b.Tube({0, 1.52f, 0.36f}, {0, 1.9f, 0.5f}, 0.21f, 0.17f, kBody);
  const vec3 head(0, 2.0f, 0.58f), headR(0.25f, 0.23f, 0.28f);
  b.Ellipsoid(head, headR, kTorso);
  // A duck's bill in front, a long hollow crest sweeping back over the neck.
  b.Ellipsoid({0, 1.92f, 0.86f}, {0.16f, 0.08f, 0.18f}, kTorso);
  b.Tube({0, 2.15f, 0.55f}, {0, 2.55f, -0.05f}, 0.1f, 0.06f, kAccent);
  Eyes(b, head, headR, 0.085f);
  b.Tube({0, 1.3f, -0.62f}, {0, 1.45f, -1.0f}, 0.25f, 0.06f, kBody);
  for (const float side : {-1.0f, 1.0f}) {
    b.Tube({side * 0.3f, 1.3f, 0.36f}, {side * 0.28f, 1.06f, 0.52f}, 0.07f, 0.05f, kSmall);
  }
  b.SetRaise(0.0f);
  TwoLegs(b, 0.93f, -0.16f, 0.27f, 0.17f);
}

}  // namespace

ShapeMesh DinoShapes::Build(int shapeId, Detail detail) {
  using Maker = void (*)(MeshBuilder&);
  static constexpr Maker kMakers[kCount] = {Plain,  Raptor, Trex,  Stego, Tricera, Bronto,
                                            Ankylo, Ptera,  Spino, Pachy, Para};
  MeshBuilder builder(detail);
  kMakers[shapeId >= 0 && shapeId < kCount ? shapeId : 0](builder);
  ShapeMesh mesh = builder.Take();
  // Drawn in units of a collider's radius, then grown to read from the camera's height.
  for (ShapeVertex& v : mesh.vertices) {
    v.position *= kGrowth;
    v.hip *= kGrowth;
  }
  return mesh;
}

}  // namespace engine
