#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

/// What a vertex is painted with: the model's two colours, a lighter belly tone, eyes.
enum class ColorSlot { Body = 0, Accent = 1, Dark = 2, Belly = 3, White = 4 };
/// How a vertex moves: rigid with the body, or with one of the two leg sets swinging in opposite phase.
enum class Limb { Rigid = 0, LegA = 1, LegB = 2 };

/// One vertex of a procedural model. Legs swing about their hip in the vertex shader.
struct ShapeVertex {
  glm::vec3 position;
  glm::vec3 normal;
  float colorSlot;  // a ColorSlot
  float limb;       // a Limb
  glm::vec2 hip;    // the swing pivot's height and depth
};

/// Smooth-shaded triangles over shared vertices.
struct ShapeMesh {
  std::vector<ShapeVertex> vertices;
  std::vector<uint16_t> indices;
};

/// How finely curved parts are cut: near bodies are round, far ones take a few facets and no eyes, tiny
/// ones (a dozen pixels wide or less, read by their colour and outline) the fewest facets that keep
/// the outline, their tubes as cones.
enum class Detail { Near, Far, Tiny };
/// How many cuts there are, for tables indexed by Detail.
inline constexpr int kDetailCount = 3;

/// Paint and motion of one part.
struct PartStyle {
  ColorSlot slot = ColorSlot::Body;
  Limb limb = Limb::Rigid;
  glm::vec2 hip{0.0f};
  /// Vertices facing down take the belly tone.
  bool belly = false;
  /// Left out of far and tiny models (eyes, claws).
  bool fine = false;
};

/// Builds a model from rounded primitives.
class MeshBuilder {
 public:
  explicit MeshBuilder(Detail detail) : detail_(detail) {}

  /// An ellipsoid turned by pitch (about x, nose down positive) then roll (about z), in degrees.
  void Ellipsoid(glm::vec3 centre, glm::vec3 radii, const PartStyle& style, float pitch = 0.0f, float roll = 0.0f);
  /// A tapered tube from a to b with rounded ends of radius ra and rb.
  void Tube(glm::vec3 a, glm::vec3 b, float ra, float rb, const PartStyle& style);
  /// Parts added from now on stand this much higher (lower when negative).
  void SetRaise(float dy) { raise_ = dy; }
  ShapeMesh Take() { return std::move(mesh_); }

 private:
  /// A ring of vertices around centre in the plane spanned by u and v, radius r, normals tipped by
  /// along toward axis.
  void Ring(glm::vec3 centre, glm::vec3 u, glm::vec3 v, float r, glm::vec3 axis, float along, int n,
            const PartStyle& style);
  void Add(glm::vec3 position, glm::vec3 normal, const PartStyle& style);
  /// Joins the vertices from first on, laid as a pole, rings of n and a pole, into triangles.
  void Stitch(uint16_t first, int rings, int n);
  /// The tiny cut's tube.
  void TinyTube(glm::vec3 a, glm::vec3 b, float ra, float rb, const PartStyle& style);
  // Far cuts are seen a dozen pixels wide or so: a few facets keep the outline, and triangles cost.
  // Four segments still reach the full radius ahead, behind and to both sides.
  int RoundSegments() const { return detail_ == Detail::Near ? 8 : detail_ == Detail::Far ? 6 : 4; }
  int RoundRings() const { return detail_ == Detail::Near ? 4 : 1; }
  int TubeSegments() const { return detail_ == Detail::Near ? 8 : 3; }

  Detail detail_;
  float raise_ = 0.0f;
  ShapeMesh mesh_;
};

}  // namespace engine
