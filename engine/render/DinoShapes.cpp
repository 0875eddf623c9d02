/*
 * Builds each model as a list of axis-aligned boxes and turns every box into 36 vertices, ready to
 * draw without an index buffer. Build settles on a valid id, Parts lays out that model's body,
 * head, tail and legs, with AddEyes and AddLegs supplying the repeated pieces, and AddBox writes
 * the triangles. Every vertex carries its part's colour slot, limb number and hip, so colouring
 * and leg swing need no knowledge of the boxes.
 */
#include "engine/render/DinoShapes.h"

#include <array>
#include <span>

namespace engine {
namespace {

// The values of both enums go into ShapeVertex as floats, so they must keep matching the numbers
// listed there.
enum Slot { kBody = 0, kAccent = 1, kDark = 2 };
enum Limb { kRigid = 0, kLegA = 1, kLegB = 2 };

// A part that names neither slot nor limb is body-coloured and rigid, so many entries below give
// only centre and size.
struct Part {
  glm::vec3 center;
  glm::vec3 size;
  int slot = kBody;
  int limb = kRigid;
};

void AddBox(std::vector<ShapeVertex>& out, const Part& part) {
  // Each face: normal, then two axes spanning it (their cross product is the normal).
  static constexpr std::array<std::array<glm::vec3, 3>, 6> kFaces{{
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
      {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
      {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
      {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
  }};
  const glm::vec3 half = part.size * 0.5f;
  // The pivot is the middle of the box's top face: a raptor leg, 1.5 high and centred at y 0.75
  // and z -0.1, gets (1.5, -0.1). Rigid parts get a hip as well, though limb 0 marks them as not
  // swinging.
  const glm::vec2 hip(part.center.y + half.y, part.center.z);
  for (const auto& [n, u, v] : kFaces) {
    // Corners of a cube from -1 to 1, in order round the face. Because u cross v is n, both
    // triangles run counter-clockwise seen from outside; swapping u and v in one row would turn
    // that face inward.
    const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
    // Corners 0 and 2 are repeated, and faces share no vertices, since each face needs its own
    // flat normal.
    for (int index : {0, 1, 2, 0, 2, 3}) {
      out.push_back(
          {part.center + corners[index] * half, n, static_cast<float>(part.slot), static_cast<float>(part.limb), hip});
    }
  }
}

// Two legs under the hips for a biped, four for a walker on all fours.
void AddLegs(std::vector<Part>& parts, bool biped, float height, float width, float spread, float front, float back) {
  // Half the height puts the soles on y = 0 and the hip at height, which the models choose so that
  // the legs reach the body's underside or a little into it.
  const float y = height * 0.5f;
  const glm::vec3 size(width, height, width);
  if (biped) {
    parts.push_back({{-spread, y, back}, size, kBody, kLegA});
    parts.push_back({{spread, y, back}, size, kBody, kLegB});
    return;
  }
  // Diagonal legs share a limb number: the front leg at -spread swings with the back leg at
  // +spread, as in a trot.
  parts.push_back({{-spread, y, front}, size, kBody, kLegA});
  parts.push_back({{spread, y, front}, size, kBody, kLegB});
  parts.push_back({{-spread, y, back}, size, kBody, kLegB});
  parts.push_back({{spread, y, back}, size, kBody, kLegA});
}

void AddEyes(std::vector<Part>& parts, glm::vec3 head, glm::vec3 headSize) {
  const float y = head.y + headSize.y * 0.2f;
  const float z = head.z + headSize.z * 0.25f;
  // Centred on the head's side face, so half of the 0.12 thickness stands out. The raptor's head,
  // 0.7 wide and centred at y 3.0 and z 1.7, gets eyes at x -0.35 and 0.35, y 3.12, z 2.0.
  parts.push_back({{-headSize.x * 0.5f, y, z}, glm::vec3(0.12f, 0.2f, 0.2f), kDark});
  parts.push_back({{headSize.x * 0.5f, y, z}, glm::vec3(0.12f, 0.2f, 0.2f), kDark});
}

std::vector<Part> Parts(int shapeId) {
  std::vector<Part> p;
  // Ties the eyes to the head, so they follow any change to its place or size; slot colours the
  // head alone and the eyes stay dark.
  auto head = [&p](glm::vec3 c, glm::vec3 s, int slot = kBody) {
    p.push_back({c, s, slot});
    AddEyes(p, c, s);
  };
  switch (shapeId) {
    case 1:  // raptor: slim, long stiff tail, head held high
      p.push_back({{0, 1.9f, 0}, {1.1f, 1.0f, 2.2f}});
      p.push_back({{0, 2.0f, -2.0f}, {0.5f, 0.5f, 2.2f}, kAccent});
      p.push_back({{0, 2.5f, 1.2f}, {0.5f, 0.9f, 0.5f}});
      head({0, 3.0f, 1.7f}, {0.7f, 0.6f, 1.2f});
      AddLegs(p, true, 1.5f, 0.35f, 0.4f, 0, -0.1f);
      break;
    case 2:  // tyrant: huge head, thick tail, tiny arms
      p.push_back({{0, 2.4f, 0}, {1.8f, 1.8f, 2.6f}});
      p.push_back({{0, 2.3f, -2.4f}, {1.0f, 0.9f, 2.4f}});
      head({0, 3.7f, 1.8f}, {1.4f, 1.3f, 1.9f}, kAccent);
      p.push_back({{-0.6f, 2.2f, 1.4f}, {0.2f, 0.2f, 0.6f}, kDark});
      p.push_back({{0.6f, 2.2f, 1.4f}, {0.2f, 0.2f, 0.6f}, kDark});
      AddLegs(p, true, 1.6f, 0.6f, 0.6f, 0, -0.2f);
      break;
    case 3:  // plated back on all fours, small low head
      p.push_back({{0, 1.6f, 0}, {1.8f, 1.3f, 3.0f}});
      for (float z : {-1.0f, 0.0f, 1.0f}) p.push_back({{0, 2.6f, z}, {0.2f, 0.9f, 0.8f}, kAccent});
      p.push_back({{0, 1.3f, -2.2f}, {0.6f, 0.5f, 1.6f}});
      head({0, 1.2f, 1.9f}, {0.6f, 0.5f, 0.8f});
      AddLegs(p, false, 1.0f, 0.45f, 0.6f, 1.0f, -1.0f);
      break;
    case 4:  // three horns and a wide frill
      p.push_back({{0, 1.6f, 0}, {2.0f, 1.4f, 2.8f}});
      p.push_back({{0, 2.0f, 1.6f}, {2.4f, 1.6f, 0.25f}, kAccent});
      head({0, 1.5f, 2.2f}, {1.1f, 0.9f, 1.1f});
      p.push_back({{-0.35f, 2.1f, 2.8f}, {0.15f, 0.15f, 0.9f}, kDark});
      p.push_back({{0.35f, 2.1f, 2.8f}, {0.15f, 0.15f, 0.9f}, kDark});
      p.push_back({{0, 1.5f, 2.9f}, {0.15f, 0.15f, 0.4f}, kDark});
      p.push_back({{0, 1.5f, -1.9f}, {0.6f, 0.5f, 1.2f}});
      AddLegs(p, false, 1.0f, 0.55f, 0.7f, 0.9f, -0.9f);
      break;
    case 5:  // long neck up front, long tail
      p.push_back({{0, 2.0f, 0}, {1.9f, 1.6f, 3.0f}, kBody});
      p.push_back({{0, 3.4f, 1.8f}, {0.5f, 2.4f, 0.5f}});
      head({0, 4.7f, 2.2f}, {0.6f, 0.5f, 0.9f}, kAccent);
      p.push_back({{0, 1.9f, -2.6f}, {0.5f, 0.5f, 2.4f}});
      AddLegs(p, false, 1.4f, 0.55f, 0.65f, 1.0f, -1.0f);
      break;
    case 6:  // low and wide, armoured, clubbed tail
      p.push_back({{0, 1.2f, 0}, {2.4f, 0.9f, 2.8f}});
      p.push_back({{0, 1.75f, 0}, {2.0f, 0.3f, 2.4f}, kAccent});
      head({0, 1.1f, 1.8f}, {1.0f, 0.6f, 0.8f});
      p.push_back({{0, 1.0f, -2.1f}, {0.4f, 0.4f, 1.6f}});
      p.push_back({{0, 1.0f, -3.0f}, {0.9f, 0.6f, 0.6f}, kAccent});
      AddLegs(p, false, 0.8f, 0.5f, 0.85f, 0.9f, -0.9f);
      break;
    case 7:  // winged flier on short legs
      p.push_back({{0, 1.8f, 0}, {0.9f, 0.8f, 1.6f}});
      // The wing's inner edge lies at 1.9 - 1.5 = 0.4 from the middle, inside the body's half
      // width of 0.45, so no gap shows.
      p.push_back({{-1.9f, 2.0f, 0}, {3.0f, 0.15f, 1.2f}, kAccent});
      p.push_back({{1.9f, 2.0f, 0}, {3.0f, 0.15f, 1.2f}, kAccent});
      head({0, 2.3f, 1.2f}, {0.5f, 0.5f, 1.3f});
      p.push_back({{0, 2.6f, 0.5f}, {0.15f, 0.5f, 0.8f}, kAccent});
      AddLegs(p, true, 1.4f, 0.25f, 0.3f, 0, 0);
      break;
    case 8:  // tall sail along the back
      p.push_back({{0, 2.0f, 0}, {1.3f, 1.2f, 2.8f}});
      p.push_back({{0, 3.4f, -0.1f}, {0.2f, 1.8f, 2.4f}, kAccent});
      p.push_back({{0, 1.9f, -2.4f}, {0.6f, 0.6f, 2.2f}});
      head({0, 2.4f, 2.0f}, {0.6f, 0.6f, 1.8f});
      AddLegs(p, true, 1.4f, 0.45f, 0.5f, 0, -0.2f);
      break;
    case 9:  // domed head on an upright body
      p.push_back({{0, 2.1f, 0}, {1.3f, 1.6f, 1.8f}});
      head({0, 3.2f, 1.1f}, {1.0f, 0.9f, 1.0f});
      p.push_back({{0, 3.8f, 1.0f}, {1.1f, 0.6f, 1.1f}, kAccent});
      p.push_back({{0, 1.9f, -1.7f}, {0.6f, 0.6f, 1.8f}});
      AddLegs(p, true, 1.4f, 0.45f, 0.45f, 0, 0);
      break;
    case 10:  // crest sweeping back from the head
      p.push_back({{0, 2.0f, 0}, {1.5f, 1.3f, 2.4f}});
      p.push_back({{0, 3.0f, 1.2f}, {0.5f, 1.0f, 0.5f}});
      head({0, 3.6f, 1.6f}, {0.7f, 0.6f, 1.1f});
      p.push_back({{0, 4.2f, 0.8f}, {0.25f, 0.4f, 1.8f}, kAccent});
      p.push_back({{0, 1.8f, -2.2f}, {0.6f, 0.6f, 2.0f}});
      AddLegs(p, true, 1.4f, 0.45f, 0.5f, 0, -0.1f);
      break;
    default:  // plain walker: the model every unknown id gets
      p.push_back({{0, 1.5f, 0}, {1.6f, 1.2f, 2.6f}});
      head({0, 2.0f, 1.8f}, {0.8f, 0.7f, 1.0f}, kAccent);
      p.push_back({{0, 1.4f, -1.9f}, {0.5f, 0.5f, 1.4f}});
      AddLegs(p, false, 0.9f, 0.45f, 0.55f, 0.8f, -0.8f);
      break;
  }
  return p;
}

}  // namespace

std::vector<ShapeVertex> DinoShapes::Build(int shapeId) {
  std::vector<ShapeVertex> vertices;
  // A new case in Parts needs kCount raised as well, or its id is replaced by 0 here before Parts
  // sees it.
  const std::vector<Part> parts = Parts(shapeId >= 0 && shapeId < kCount ? shapeId : 0);
  for (const Part& part : parts) AddBox(vertices, part);
  return vertices;
}

}  // namespace engine
