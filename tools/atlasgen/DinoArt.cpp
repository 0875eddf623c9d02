#include "atlasgen/DinoArt.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace atlasgen {
namespace {

constexpr int kSize = 128;
constexpr Rgba kInk = Hex(0x2A2F45);
constexpr Rgba kHorn = Hex(0x3A3440);  // the models' dark parts: eyes, horns, arms

enum class Role { kBody, kFar, kAccent, kDark, kBelly, kMark };

struct Piece {
  Shape shape;
  Role role;
};

// A side view facing right, drawn back to front; every piece but bellies and markings is inked.
struct Drawing {
  std::vector<Piece> pieces;
  glm::vec2 eye;
  float eyeRadius = 3.5f;

  void Add(Role role, Shape shape) { pieces.push_back({std::move(shape), role}); }
  void Legs(Role role, glm::vec2 hip, glm::vec2 knee, glm::vec2 heel, float thick) {
    Add(role, Union({Capsule(hip, knee, thick, thick * 0.7f), Capsule(knee, heel, thick * 0.7f, thick * 0.5f),
                     Capsule(heel, heel + glm::vec2(thick * 1.5f, 0), thick * 0.5f, thick * 0.45f)}));
  }
  void Pillar(Role role, glm::vec2 top, float height, float thick) {
    Add(role, RoundBox(top + glm::vec2(0, height * 0.5f), {thick, height * 0.5f}, thick * 0.7f));
  }
  void Belly(const Shape& body, glm::vec2 centre, glm::vec2 radii) {
    Add(Role::kBelly, Intersect(Grow(body, -1.0f), Ellipse(centre, radii)));
  }
};

Drawing Raptor() {
  Drawing d;
  d.Legs(Role::kFar, {56, 78}, {62, 98}, {54, 112}, 7);
  d.Add(Role::kAccent, Capsule({44, 68}, {10, 54}, 10, 2.5f));
  const Shape body = Ellipse({62, 72}, {25, 15});
  d.Add(Role::kBody, body);
  d.Belly(body, {66, 82}, {20, 10});
  for (float x : {50.0f, 60.0f, 70.0f}) d.Add(Role::kMark, Intersect(body, Capsule({x, 54}, {x - 4, 66}, 2.5f, 2)));
  d.Add(Role::kBody, Capsule({78, 68}, {88, 46}, 8, 6.5f));
  d.Add(Role::kBody, Union({Ellipse({96, 42}, {14, 10}), Capsule({96, 45}, {116, 47}, 7, 5)}));
  d.Add(Role::kFar, Capsule({80, 76}, {90, 84}, 3, 2.5f));
  d.Legs(Role::kBody, {64, 80}, {72, 98}, {64, 112}, 8);
  d.eye = {100, 40};
  return d;
}

Drawing Trex() {
  Drawing d;
  d.Legs(Role::kFar, {48, 82}, {54, 102}, {48, 113}, 10);
  d.Add(Role::kBody, Capsule({36, 70}, {9, 86}, 16, 3));
  const Shape body = Ellipse({56, 70}, {28, 24});
  d.Add(Role::kBody, body);
  d.Belly(body, {64, 82}, {20, 14});
  d.Add(Role::kAccent, RoundBox({96, 54}, {17, 7}, 6));
  d.Add(Role::kAccent, Union({RoundBox({94, 38}, {21, 15}, 13), RoundBox({104, 42}, {12, 9}, 6)}));
  d.Add(Role::kMark, Capsule({84, 50}, {114, 49}, 1.3f, 1.3f));
  d.Add(Role::kMark, Circle({110, 33}, 1.8f));
  d.Add(Role::kDark, Capsule({80, 76}, {90, 82}, 3.5f, 2.5f));
  d.Legs(Role::kBody, {60, 84}, {68, 102}, {60, 113}, 11);
  d.eye = {102, 33};
  d.eyeRadius = 4.5f;
  return d;
}

Drawing Stego() {
  Drawing d;
  const glm::vec2 c(60, 78);
  const glm::vec2 r(34, 20);
  // Plates stand on the curve of the back, tallest in the middle.
  const std::array<glm::vec2, 5> plates{{{32, 13}, {45, 20}, {60, 24}, {75, 20}, {88, 13}}};
  for (const glm::vec2& plate : plates) {
    const float dx = (plate.x - c.x) / r.x;
    const float top = c.y - r.y * std::sqrt(1.0f - dx * dx) + 4;
    const float h = plate.y;
    d.Add(Role::kAccent, Polygon({{plate.x - 8, top + 4},
                                  {plate.x - 6, top - h + 5},
                                  {plate.x, top - h},
                                  {plate.x + 6, top - h + 5},
                                  {plate.x + 8, top + 4}},
                                 1.5f));
  }
  d.Pillar(Role::kFar, {42, 84}, 24, 6.5f);
  d.Pillar(Role::kFar, {78, 84}, 24, 6.5f);
  for (float x : {14.0f, 22.0f}) d.Add(Role::kDark, Polygon({{x - 3, 70}, {x - 6, 56}, {x + 3, 68}}, 1));
  d.Add(Role::kBody, Capsule({32, 80}, {11, 70}, 10, 3));
  const Shape body = Ellipse(c, r);
  d.Add(Role::kBody, body);
  d.Belly(body, {62, 92}, {28, 10});
  d.Add(Role::kBody, Union({Capsule({88, 82}, {104, 90}, 10, 7), Ellipse({108, 91}, {11, 8})}));
  d.Pillar(Role::kBody, {50, 86}, 26, 7.5f);
  d.Pillar(Role::kBody, {84, 86}, 26, 7.5f);
  d.eye = {110, 88};
  d.eyeRadius = 3;
  return d;
}

Drawing Tricera() {
  Drawing d;
  d.Pillar(Role::kFar, {40, 84}, 24, 7.5f);
  d.Pillar(Role::kFar, {70, 84}, 24, 7.5f);
  d.Add(Role::kBody, Capsule({30, 76}, {10, 84}, 10, 3));
  const Shape body = Ellipse({54, 76}, {30, 21});
  d.Add(Role::kBody, body);
  d.Belly(body, {56, 92}, {26, 10});
  d.Add(Role::kAccent, Ellipse({84, 58}, {17, 25}));
  d.Add(Role::kDark, Capsule({90, 60}, {108, 42}, 4, 1.2f));
  d.Add(Role::kBody, Union({Ellipse({96, 74}, {16, 13}), Polygon({{104, 66}, {117, 78}, {104, 86}}, 2)}));
  d.Add(Role::kDark, Capsule({98, 62}, {116, 46}, 4.5f, 1.2f));
  d.Add(Role::kDark, Capsule({111, 72}, {116, 62}, 3, 1));
  d.Pillar(Role::kBody, {46, 86}, 26, 8.5f);
  d.Pillar(Role::kBody, {76, 86}, 26, 8.5f);
  d.eye = {98, 70};
  return d;
}

Drawing Bronto() {
  Drawing d;
  d.Pillar(Role::kFar, {38, 88}, 24, 7);
  d.Pillar(Role::kFar, {64, 88}, 24, 7);
  d.Add(Role::kBody, Capsule({28, 86}, {9, 100}, 10, 2));
  const Shape body = Ellipse({50, 82}, {28, 19});
  d.Add(Role::kBody, Union({body, Capsule({66, 76}, {96, 28}, 11, 6)}));
  d.Belly(body, {52, 96}, {24, 9});
  d.Add(Role::kAccent, Union({Ellipse({101, 24}, {12, 8}), Capsule({102, 26}, {116, 28}, 6, 5)}));
  d.Pillar(Role::kBody, {44, 90}, 24, 8);
  d.Pillar(Role::kBody, {70, 90}, 24, 8);
  d.eye = {104, 21};
  d.eyeRadius = 3;
  return d;
}

Drawing Ankylo() {
  Drawing d;
  d.Pillar(Role::kFar, {38, 90}, 18, 7);
  d.Pillar(Role::kFar, {76, 90}, 18, 7);
  d.Add(Role::kBody, Capsule({28, 86}, {16, 84}, 6, 4));
  d.Add(Role::kAccent, Ellipse({15, 84}, {9, 7.5f}));
  const Shape body = Ellipse({58, 88}, {36, 16});
  d.Add(Role::kBody, body);
  d.Belly(body, {60, 100}, {30, 7});
  const Shape shell = Intersect(Ellipse({58, 84}, {36, 22}), Above(90));
  for (float x : {32.0f, 50.0f, 68.0f, 86.0f}) d.Add(Role::kDark, Polygon({{x - 5, 88}, {x, 98}, {x + 5, 88}}, 1));
  d.Add(Role::kAccent, shell);
  for (const glm::vec2 stud : {glm::vec2(36, 78), glm::vec2(48, 70), glm::vec2(60, 67), glm::vec2(72, 70),
                               glm::vec2(83, 78), glm::vec2(54, 81), glm::vec2(68, 81)}) {
    d.Add(Role::kMark, Circle(stud, 3.5f));
  }
  d.Add(Role::kBody, Ellipse({100, 90}, {13, 9}));
  d.Pillar(Role::kBody, {46, 94}, 18, 8);
  d.Pillar(Role::kBody, {82, 94}, 18, 8);
  d.eye = {104, 87};
  d.eyeRadius = 3;
  return d;
}

Drawing Ptera() {
  Drawing d;
  d.Add(Role::kAccent, Polygon({{58, 56}, {9, 30}, {18, 50}, {30, 70}, {58, 76}}, 1.5f));
  d.Add(Role::kAccent, Polygon({{70, 56}, {119, 30}, {110, 50}, {98, 70}, {70, 76}}, 1.5f));
  d.Add(Role::kBody, Capsule({60, 58}, {10, 31}, 3.5f, 1.5f));
  d.Add(Role::kBody, Capsule({68, 58}, {118, 31}, 3.5f, 1.5f));
  d.Add(Role::kBody, Union({Capsule({58, 82}, {55, 98}, 3, 2.5f), Capsule({70, 82}, {73, 98}, 3, 2.5f)}));
  const Shape body = Ellipse({64, 68}, {14, 18});
  d.Add(Role::kBody, body);
  d.Belly(body, {64, 76}, {9, 12});
  d.Add(Role::kAccent, Polygon({{78, 40}, {56, 24}, {84, 34}}, 2));
  d.Add(Role::kBody, Union({Ellipse({80, 46}, {11, 9}), Polygon({{84, 41}, {116, 50}, {84, 53}}, 1.5f)}));
  d.eye = {82, 44};
  d.eyeRadius = 3;
  return d;
}

Drawing Spino() {
  Drawing d;
  d.Add(Role::kAccent, Intersect(Ellipse({58, 58}, {30, 34}), Above(72)));
  for (float x : {40.0f, 50.0f, 60.0f, 70.0f})
    d.Add(Role::kMark, Capsule({x + 2, 68}, {x, 34 + (x - 56) * (x - 56) * 0.04f}, 1.2f, 1.2f));
  d.Legs(Role::kFar, {52, 84}, {58, 102}, {50, 113}, 7.5f);
  d.Add(Role::kBody, Capsule({34, 80}, {9, 90}, 10, 2));
  const Shape body = Ellipse({58, 78}, {28, 16});
  d.Add(Role::kBody, body);
  d.Belly(body, {62, 90}, {22, 9});
  d.Add(Role::kBody, Capsule({80, 72}, {92, 62}, 8, 7));
  d.Add(Role::kBody, Union({Ellipse({96, 60}, {11, 8}), Capsule({98, 62}, {117, 65}, 5, 3.5f)}));
  d.Add(Role::kFar, Capsule({80, 84}, {90, 90}, 3, 2.5f));
  d.Legs(Role::kBody, {62, 86}, {70, 102}, {62, 113}, 8);
  d.eye = {98, 57};
  d.eyeRadius = 3;
  return d;
}

Drawing Pachy() {
  Drawing d;
  d.Legs(Role::kFar, {50, 90}, {56, 104}, {48, 113}, 8);
  d.Add(Role::kBody, Capsule({44, 88}, {10, 102}, 10, 2));
  const Shape body = Ellipse({58, 78}, {24, 26});
  d.Add(Role::kBody, body);
  d.Belly(body, {66, 88}, {14, 18});
  d.Add(Role::kFar, Capsule({76, 76}, {84, 84}, 3, 2.5f));
  d.Add(Role::kBody, Union({Ellipse({82, 48}, {17, 15}), Capsule({90, 55}, {102, 56}, 7, 5)}));
  d.Add(Role::kAccent, Intersect(Ellipse({81, 40}, {18, 15}), Above(44)));
  d.Legs(Role::kBody, {62, 92}, {68, 104}, {60, 113}, 9);
  d.eye = {90, 48};
  return d;
}

Drawing Para() {
  Drawing d;
  d.Legs(Role::kFar, {50, 84}, {56, 102}, {48, 113}, 7.5f);
  d.Add(Role::kBody, Capsule({34, 80}, {9, 92}, 10, 2));
  const Shape body = Ellipse({56, 78}, {26, 18});
  d.Add(Role::kBody, body);
  d.Belly(body, {60, 90}, {22, 9});
  d.Add(Role::kBody, Capsule({72, 72}, {84, 50}, 8, 7));
  d.Add(Role::kAccent, Capsule({88, 40}, {54, 16}, 6, 3.5f));
  d.Add(Role::kBody, Union({Ellipse({90, 46}, {12, 9}), Capsule({92, 50}, {112, 55}, 6, 5)}));
  d.Add(Role::kFar, Capsule({76, 82}, {86, 88}, 3, 2.5f));
  d.Legs(Role::kBody, {60, 86}, {68, 102}, {60, 113}, 8);
  d.eye = {92, 44};
  d.eyeRadius = 3;
  return d;
}

struct Model {
  const char* sprite;
  Rgba body;
  Rgba accent;
  Drawing (*draw)();
};

// Body and accent colours of the Dino_* templates, in model table order.
const std::array<Model, kSkinCount>& Models() {
  static const std::array<Model, kSkinCount> kModels{{
      {"Skin_Raptor", {0.93f, 0.55f, 0.2f, 1}, {0.55f, 0.25f, 0.1f, 1}, Raptor},
      {"Skin_Trex", {0.72f, 0.22f, 0.18f, 1}, {0.95f, 0.8f, 0.55f, 1}, Trex},
      {"Skin_Stego", {0.2f, 0.55f, 0.62f, 1}, {0.95f, 0.45f, 0.25f, 1}, Stego},
      {"Skin_Tricera", {0.55f, 0.35f, 0.72f, 1}, {0.98f, 0.85f, 0.35f, 1}, Tricera},
      {"Skin_Bronto", {0.25f, 0.4f, 0.85f, 1}, {0.75f, 0.85f, 1.0f, 1}, Bronto},
      {"Skin_Ankylo", {0.6f, 0.45f, 0.3f, 1}, {0.3f, 0.22f, 0.15f, 1}, Ankylo},
      {"Skin_Ptera", {0.95f, 0.5f, 0.7f, 1}, {0.6f, 0.2f, 0.45f, 1}, Ptera},
      {"Skin_Spino", {0.45f, 0.18f, 0.35f, 1}, {0.98f, 0.35f, 0.3f, 1}, Spino},
      {"Skin_Pachy", {0.35f, 0.8f, 0.9f, 1}, {0.15f, 0.35f, 0.65f, 1}, Pachy},
      {"Skin_Para", {0.95f, 0.85f, 0.25f, 1}, {0.85f, 0.25f, 0.55f, 1}, Para},
  }};
  return kModels;
}

Rgba RoleColour(Role role, Rgba body, Rgba accent) {
  switch (role) {
    case Role::kBody:
      return body;
    case Role::kFar:
      return Shade(body, 0.78f);
    case Role::kAccent:
      return accent;
    case Role::kDark:
      return kHorn;
    case Role::kBelly:
      return Lighten(body, 0.5f);
    case Role::kMark:
      return Shade(accent, 0.8f);
  }
  return body;
}

void Draw(Picture& p, const Drawing& d, Rgba body, Rgba accent, float rim) {
  const Rgba ink = Mix(Shade(body, 0.35f), kInk, 0.6f);
  p.FillSoft(Ellipse({64, 116}, {44, 7}), Grey(0.0f, 0.25f), 6);
  for (const Piece& piece : d.pieces) {
    const Rgba c = RoleColour(piece.role, body, accent);
    if (piece.role != Role::kBelly && piece.role != Role::kMark) p.Fill(Grow(piece.shape, rim), ink);
    p.Fill(piece.shape, Vertical(Lighten(c, 0.18f), Shade(c, 0.86f), 16, 112));
  }
  p.Fill(Circle(d.eye, d.eyeRadius + 1.5f), Grey(1.0f));
  p.Fill(Circle(d.eye + glm::vec2(0.8f, 0), d.eyeRadius), kInk);
  p.Fill(Circle(d.eye + glm::vec2(-0.2f, -1.2f), d.eyeRadius * 0.35f), Grey(1.0f));
}

}  // namespace

SpriteArt HerdIcon(int slot, Rgba colour) {
  Drawing d;
  d.Add(Role::kBody, Capsule({44, 80}, {12, 64}, 14, 3));
  for (const glm::vec2 spike : {glm::vec2(40, 56), glm::vec2(54, 50), glm::vec2(68, 50)}) {
    d.Add(Role::kFar, Polygon({{spike.x - 8, spike.y + 8}, {spike.x, spike.y - 8}, {spike.x + 8, spike.y + 8}}, 2));
  }
  d.Add(Role::kFar, RoundBox({46, 102}, {8, 11}, 6));
  const Shape body = Ellipse({58, 80}, {30, 24});
  d.Add(Role::kBody, body);
  d.Belly(body, {64, 94}, {22, 13});
  d.Add(Role::kBody, RoundBox({72, 104}, {8, 11}, 6));
  d.Add(Role::kBody, Union({Circle({86, 50}, 24), Ellipse({100, 60}, {20, 15})}));
  d.eye = {94, 44};
  d.eyeRadius = 5.5f;
  Picture p(kSize, kSize);
  Draw(p, d, colour, Shade(colour, 0.8f), 4);
  p.FillSoft(Circle({104, 64}, 4), WithAlpha(Hex(0xFF7A8A), 0.5f), 3);
  return {"kl-" + std::to_string(slot), std::move(p), 0};
}

SpriteArt SkinPicture(int modelId) {
  const Model& m = Models()[static_cast<size_t>(modelId - 1)];
  Picture p(kSize, kSize);
  Draw(p, m.draw(), m.body, m.accent, 3);
  return {m.sprite, std::move(p), 0};
}

}  // namespace atlasgen
