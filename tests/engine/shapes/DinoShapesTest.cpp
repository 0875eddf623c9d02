// The dinosaurs as built for drawing: facing out (the renderer culls back faces), standing
// on the ground, inside the bounds the renderer culls them by, within their footprint, and each its
// own shape.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "engine/shapes/DinoShapes.h"

namespace {

using engine::Detail;
using engine::DinoShapes;
using engine::ShapeMesh;

struct Built {
  int id;
  Detail detail;
  ShapeMesh mesh;
};

std::vector<Built> AllModels() {
  std::vector<Built> all;
  for (const Detail detail : {Detail::Near, Detail::Far, Detail::Tiny}) {
    for (int id = 0; id < DinoShapes::kCount; ++id) all.push_back({id, detail, DinoShapes::Build(id, detail)});
  }
  return all;
}

std::string Name(const Built& b) {
  const char* cut = b.detail == Detail::Far ? " far" : b.detail == Detail::Tiny ? " tiny" : "";
  return "model " + std::to_string(b.id) + cut;
}

TEST(DinoShapes, EveryTriangleFacesTheWayItsCornersAreLit) {
  for (const Built& b : AllModels()) {
    const auto& v = b.mesh.vertices;
    const auto& index = b.mesh.indices;
    ASSERT_FALSE(index.empty()) << Name(b);
    ASSERT_EQ(index.size() % 3, 0u) << Name(b);
    int against = 0;
    for (size_t i = 0; i < index.size(); i += 3) {
      ASSERT_LT(std::max({index[i], index[i + 1], index[i + 2]}), v.size()) << Name(b);
      const glm::vec3 a = v[index[i]].position, p = v[index[i + 1]].position, c = v[index[i + 2]].position;
      const glm::vec3 facing = glm::cross(p - a, c - a);
      const glm::vec3 lit = v[index[i]].normal + v[index[i + 1]].normal + v[index[i + 2]].normal;
      if (glm::length(facing) > 1e-7f && glm::dot(facing, lit) <= 0.0f) ++against;
    }
    EXPECT_EQ(against, 0) << Name(b) << ": triangles turned inside out vanish when back faces are culled";
  }
}

// Each part of a model is a surface of its own. Whole, every edge between two triangles runs both ways
// (the surface folds nowhere) and, closed, every edge has a triangle on both sides; no triangle is a
// sliver of no area.
struct Part {
  int triangles = 0;
  int folded = 0;  // edges two triangles run the same way
  int open = 0;    // edges with a triangle on one side only
};

struct Surface {
  int degenerate = 0;
  std::vector<Part> parts;
};

Surface SurfaceOf(const ShapeMesh& mesh) {
  // Parts are the vertices joined by triangles.
  std::vector<size_t> root(mesh.vertices.size());
  for (size_t v = 0; v < root.size(); ++v) root[v] = v;
  const auto find = [&root](size_t v) {
    while (root[v] != v) v = root[v] = root[root[v]];
    return v;
  };
  const auto& index = mesh.indices;
  Surface surface;
  std::map<std::pair<uint16_t, uint16_t>, int> edges;  // by its corners in the order a triangle runs them
  for (size_t i = 0; i + 2 < index.size(); i += 3) {
    const glm::vec3 a = mesh.vertices[index[i]].position, b = mesh.vertices[index[i + 1]].position,
                    c = mesh.vertices[index[i + 2]].position;
    if (glm::length(glm::cross(b - a, c - a)) < 1e-7f) ++surface.degenerate;
    for (int k = 0; k < 3; ++k) {
      ++edges[{index[i + k], index[i + (k + 1) % 3]}];
      root[find(index[i + k])] = find(index[i + (k + 1) % 3]);
    }
  }
  std::map<size_t, Part> parts;
  for (size_t i = 0; i < index.size(); i += 3) ++parts[find(index[i])].triangles;
  for (const auto& [edge, count] : edges) {
    Part& part = parts[find(edge.first)];
    if (count > 1) ++part.folded;
    if (!edges.count({edge.second, edge.first})) ++part.open;
  }
  for (const auto& [id, part] : parts) surface.parts.push_back(part);
  return surface;
}

TEST(DinoShapes, PartsAreWholeSurfacesAndOnlyTheTinyCutsConesAreOpen) {
  for (const Built& b : AllModels()) {
    SCOPED_TRACE(Name(b));
    const Surface surface = SurfaceOf(b.mesh);
    EXPECT_EQ(surface.degenerate, 0);
    for (const Part& part : surface.parts) {
      EXPECT_EQ(part.folded, 0);
      // A hole shows the ground through the body. The tiny cut's cones are three triangles open at
      // their thick end, which sits inside the body.
      const bool cone = b.detail == Detail::Tiny && part.triangles == 3;
      EXPECT_EQ(part.open, cone ? 3 : 0) << "a part of " << part.triangles << " triangles";
    }
  }
}

TEST(DinoShapes, StandOnTheGroundWithinTheirFootprintAndBounds) {
  const glm::vec3 centre(0.0f, DinoShapes::kBoundCentreHeight, 0.0f);
  for (const Built& b : AllModels()) {
    float lowest = 1e9f, reach = 0.0f, fromCentre = 0.0f;
    for (const auto& v : b.mesh.vertices) {
      lowest = std::min(lowest, v.position.y);
      reach = std::max(reach, std::hypot(v.position.x, v.position.z));
      fromCentre = std::max(fromCentre, glm::length(v.position - centre));
    }
    EXPECT_NEAR(lowest, 0.0f, 0.02f) << Name(b) << ": its feet on the ground";
    EXPECT_LE(reach, DinoShapes::kFootprint) << Name(b);
    EXPECT_LE(fromCentre, DinoShapes::kBoundRadius) << Name(b) << ": culled while partly on screen";
  }
}

// From above and behind, what the camera sees of a model is its outline on the ground and its height.
std::tuple<int, int, int, int> Outline(const ShapeMesh& mesh) {
  glm::vec3 low(1e9f), high(-1e9f);
  for (const auto& v : mesh.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  const auto cm = [](float f) { return static_cast<int>(std::lround(f * 20.0f)); };
  return {cm(high.x - low.x), cm(high.y), cm(low.z), cm(high.z)};
}

TEST(DinoShapes, EachModelHasItsOwnOutlineAndSmallerCutsAreCheaper) {
  std::set<std::tuple<int, int, int, int>> outlines;
  for (int id = 0; id < DinoShapes::kCount; ++id) {
    const ShapeMesh near = DinoShapes::Build(id, Detail::Near);
    const ShapeMesh far = DinoShapes::Build(id, Detail::Far);
    const ShapeMesh tiny = DinoShapes::Build(id, Detail::Tiny);
    EXPECT_TRUE(outlines.insert(Outline(near)).second) << "model " << id << " looks like another one";
    EXPECT_LT(far.indices.size() * 2, near.indices.size()) << "model " << id;
    EXPECT_LT(far.vertices.size() * 2, near.vertices.size()) << "model " << id;
    // Most of a full arena is drawn tiny: its triangles and vertices are what the frame pays for.
    EXPECT_LT(tiny.indices.size() * 3, far.indices.size() * 2) << "model " << id;
    EXPECT_LT(tiny.vertices.size(), far.vertices.size()) << "model " << id;
  }
  // Unknown ids are the plain model.
  EXPECT_EQ(Outline(DinoShapes::Build(-1)), Outline(DinoShapes::Build(0)));
  EXPECT_EQ(Outline(DinoShapes::Build(DinoShapes::kCount)), Outline(DinoShapes::Build(0)));
}

TEST(DinoShapes, FarAndTinyCutsKeepTheNearOutline) {
  // A body crossing the cuts' distances must not jump in size: height and length within a tenth, width
  // within a fifth far (the far cut leaves the arms off, and its six-sided bodies reach less far
  // sideways) and a tenth tiny (its four-sided bodies reach all the way).
  const struct {
    Detail cut;
    double width;
  } cuts[] = {{Detail::Far, 0.2}, {Detail::Tiny, 0.1}};
  for (const auto& cut : cuts) {
    for (int id = 0; id < DinoShapes::kCount; ++id) {
      SCOPED_TRACE(Name({id, cut.cut, {}}));
      const auto [nearWidth, nearHeight, nearBack, nearFront] = Outline(DinoShapes::Build(id, Detail::Near));
      const auto [width, height, back, front] = Outline(DinoShapes::Build(id, cut.cut));
      EXPECT_NEAR(width, nearWidth, cut.width * nearWidth);
      EXPECT_NEAR(height, nearHeight, 0.1 * nearHeight);
      EXPECT_NEAR(front - back, nearFront - nearBack, 0.1 * (nearFront - nearBack));
      EXPECT_NEAR(back, nearBack, 0.1 * (nearFront - nearBack)) << "the same place, not only the same length";
    }
  }
}

TEST(DinoShapes, LegsSwingAboutHipsAboveTheirOwnVertices) {
  for (const Built& b : AllModels()) {
    int legs = 0;
    for (const auto& v : b.mesh.vertices) {
      if (v.limb < 0.5f) continue;
      ++legs;
      // A hip at the top of its leg, near it in depth: a swing moves the foot, not the whole body.
      EXPECT_GE(v.hip.x + 0.25f * DinoShapes::kFootprint, v.position.y) << Name(b);
      EXPECT_LT(std::abs(v.hip.y - v.position.z), 0.5f * DinoShapes::kFootprint) << Name(b);
    }
    EXPECT_GT(legs, 0) << Name(b);
  }
}

}  // namespace
