// What the renderer draws of the scene's bodies each frame: where each model stands, which cut of it,
// which are left out, and the rings on the ground.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/EngineFixtures.h"
#include "engine/camera/Camera.h"
#include "engine/render/ModelInstances.h"
#include "engine/render/StaticBlocks.h"
#include "engine/visual/BlockRenderer.h"
#include "engine/visual/GroundRing.h"
#include "engine/visual/ModelRenderer.h"
#include "engine/visual/Visuals.h"

namespace {

using engine::Detail;
using engine::ModelInstances;

constexpr int kRaptor = 1;

// The arena camera's place: above and behind, looking down at the origin.
engine::SceneView ArenaView(float pixelsPerUnit = 1300.0f) {
  engine::SceneView view;
  view.eye = {0.0f, 80.0f, -60.0f};
  view.viewProjection = glm::perspective(glm::radians(40.0f), 9.0f / 16.0f, 0.3f, 1000.0f) *
                        glm::lookAt(view.eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  view.pixelsPerUnit = pixelsPerUnit;
  return view;
}

class ModelInstancesTest : public ::testing::Test {
 protected:
  engine::ModelRenderer& Body(glm::vec3 at, float scale = 1.0f, float yawDegrees = 0.0f, int shape = kRaptor) {
    engine::GameObject& object = world_.engine().CreateObject("Body");
    object.transform().SetPosition(at);
    object.transform().SetLocalScale(glm::vec3(scale));
    object.transform().SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    auto& body = *object.AddComponent<engine::ModelRenderer>();
    body.shapeId = shape;
    return body;
  }

  const ModelInstances& Collect(const engine::SceneView& view = ArenaView()) {
    blocks_.Update(visuals().Blocks());
    instances_.Collect(visuals(), blocks_.Instances(), view, 0.0);
    return instances_;
  }

  engine::Visuals& visuals() { return world_.engine().Get<engine::Visuals>(); }

  /// Every drawn model's feet, whatever its cut.
  std::vector<glm::vec3> Feet() const {
    std::vector<glm::vec3> feet;
    for (const Detail detail : {Detail::Near, Detail::Far, Detail::Tiny}) {
      for (int id = 0; id < engine::DinoShapes::kCount; ++id) {
        for (const auto& m : instances_.Models(id, detail)) feet.emplace_back(m.model[3]);
      }
    }
    return feet;
  }

  test::FixtureWorld world_;
  engine::StaticBlocks blocks_;
  ModelInstances instances_;
};

float Reach(int shape, bool ahead) {
  float reach = 0.0f;
  for (const auto& v : engine::DinoShapes::Build(shape).vertices)
    reach = std::max(reach, ahead ? v.position.z : std::abs(v.position.x));
  return reach;
}

TEST_F(ModelInstancesTest, ModelsStandWhereTheirFeetAreAndOnlyThoseInViewAreDrawn) {
  auto& feetLow = Body({4, 1, 0}, 2.0f);
  feetLow.feet = -0.5f;  // the collider reaches half a unit below the origin, at scale 2 one unit
  Body({0, 0, -200});    // behind the camera
  Body({900, 0, 0});     // far off to the side
  Collect();
  EXPECT_EQ(Feet(), (std::vector<glm::vec3>{{4, 0, 0}}));
  EXPECT_EQ(instances_.Shadows().size(), 1u) << "a shadow only under what is drawn";
}

TEST(ModelInstancesCut, EachCutStartsAtItsLimitInPixels) {
  const float tiny = ModelInstances::kTinyBelowPixels, far = ModelInstances::kFarBelowPixels;
  const struct {
    float pixels;
    Detail cut;
  } cases[] = {
      {0.0f, Detail::Tiny}, {std::nextafter(tiny, 0.0f), Detail::Tiny},
      {tiny, Detail::Far},  {std::nextafter(far, 0.0f), Detail::Far},
      {far, Detail::Near},  {500.0f, Detail::Near},
  };
  for (const auto& c : cases) EXPECT_EQ(ModelInstances::CutFor(c.pixels), c.cut) << c.pixels << " px";
}

TEST_F(ModelInstancesTest, EachBodyTakesTheCutOfItsSizeOnScreenAtItsOwnScale) {
  // A camera at the origin looking down +z, each body's bounds centred on its axis at a distance.
  engine::GameObject& eye = world_.engine().CreateObject("Camera");
  auto& camera = *eye.AddComponent<engine::Camera>();
  camera.fieldOfView = 40.0f;
  struct Case {
    const char* name;
    int width, height;
    bool orthographic;
    float distance;
    float scale;
    Detail cut;
  } cases[] = {
      // At 960 pixels high a body of scale 1 covers 26 px at 142 units and 20 px at 185.
      {"close", 540, 960, false, 100.0f, 1.0f, Detail::Near},
      {"middle", 540, 960, false, 160.0f, 1.0f, Detail::Far},
      {"across the arena", 540, 960, false, 250.0f, 1.0f, Detail::Tiny},
      {"a big body as far", 540, 960, false, 250.0f, 2.0f, Detail::Near},
      {"a small body at the middle distance", 540, 960, false, 160.0f, 0.8f, Detail::Tiny},
      {"a twice as tall window, as far", 1080, 1920, false, 250.0f, 1.0f, Detail::Near},
      {"a twice as tall window, middle", 1080, 1920, false, 320.0f, 1.0f, Detail::Far},
      {"a twice as tall window, far", 1080, 1920, false, 400.0f, 1.0f, Detail::Tiny},
      {"a wide window of the same height", 1920, 960, false, 250.0f, 1.0f, Detail::Tiny},
      {"orthographic, any distance", 540, 960, true, 900.0f, 1.0f, Detail::Near},
      {"orthographic, a small body", 540, 960, true, 50.0f, 0.5f, Detail::Tiny},
  };
  camera.orthographicSize = 50.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.engine().screen() = {c.width, c.height};
    camera.orthographic = c.orthographic;
    const float rise = engine::DinoShapes::kBoundCentreHeight * c.scale;
    auto& body = Body({0, -rise, c.distance}, c.scale);
    // The size the camera's own projection gives the body's bounds, on the cut's side of its limits.
    const glm::vec3 centre(0.0f, 0.0f, c.distance);
    const float radius = engine::DinoShapes::kBoundRadius * c.scale;
    const float pixels =
        camera.WorldToScreenPoint(centre + glm::vec3(0, radius, 0)).y - camera.WorldToScreenPoint(centre).y;
    ASSERT_EQ(ModelInstances::CutFor(pixels), c.cut) << pixels << " px: the case is set up wrong";
    Collect(engine::SceneView::Of(camera, c.width, c.height));
    ASSERT_EQ(instances_.Models(kRaptor, c.cut).size(), 1u);
    ASSERT_EQ(Feet().size(), 1u) << "in one cut only";
    // Every cut is drawn at the body's own size and place.
    const glm::mat4& model = instances_.Models(kRaptor, c.cut)[0].model;
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(glm::length(glm::vec3(model[axis])), c.scale, 1e-4f);
    EXPECT_NEAR(glm::distance(glm::vec3(model[3]), glm::vec3(0, -rise, c.distance)), 0.0f, 1e-3f);
    world_.engine().DestroyImmediate(body.gameObject());
  }
  // Unknown models draw as the plain one.
  world_.engine().screen() = {540, 960};
  camera.orthographic = false;
  Body({0, 0, 100}, 1.0f, 0.0f, engine::DinoShapes::kCount);
  Collect(engine::SceneView::Of(camera, 540, 960));
  EXPECT_EQ(instances_.Models(0, Detail::Near).size(), 1u);
}

TEST_F(ModelInstancesTest, ABodyPressedAgainstABlockIsDrawnBesideItNeverInIt) {
  engine::GameObject& rock = world_.engine().CreateObject("Rock");
  rock.transform().SetPosition({0, 4, 0});
  rock.AddComponent<engine::BlockRenderer>()->size = {10, 8, 10};
  const float ahead = Reach(kRaptor, true), side = Reach(kRaptor, false);
  struct Case {
    const char* name;
    float scale;
    float yaw;     // 0 faces +z; -90 faces -x, at the rock's +x face
    float x;       // where physics holds the body
    float drawnX;  // where it is drawn
  } cases[] = {
      {"facing the face, held a collider's radius off", 1.0f, -90.0f, 6.0f, 5.0f + ahead},
      {"the same at half size", 0.5f, -90.0f, 5.5f, 5.0f + 0.5f * ahead},
      {"side on", 1.0f, 0.0f, 6.0f, 5.0f + std::max(side, 1.0f)},
      {"far enough already", 1.0f, -90.0f, 5.0f + ahead + 0.5f, 5.0f + ahead + 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& body = Body({c.x, 0, 0}, c.scale, c.yaw);
    Collect();
    const auto feet = Feet();
    ASSERT_EQ(feet.size(), 1u);
    EXPECT_NEAR(feet[0].x, c.drawnX, 0.01f);
    EXPECT_NEAR(feet[0].z, 0.0f, 1e-4f);
    EXPECT_NEAR(instances_.Shadows()[0].placeAndRadius.x, c.drawnX, 0.01f) << "the shadow goes with it";
    world_.engine().DestroyImmediate(body.gameObject());
  }
  // On top of the block nothing moves it.
  Body({3, 8.5f, 0});
  Collect();
  EXPECT_EQ(Feet(), (std::vector<glm::vec3>{{3, 8.5f, 0}}));
}

TEST_F(ModelInstancesTest, RingsLieUnderTheirObjectAtItsScaleWhileEnabled) {
  engine::GameObject& marker = world_.engine().CreateObject("Ring");
  marker.transform().SetPosition({7, 1, -3});
  marker.transform().SetLocalScale(glm::vec3(1.5f));
  auto& ring = *marker.AddComponent<engine::GroundRing>();
  ring.radius = 2.0f;
  ring.color = {1, 0, 0};
  Collect();
  ASSERT_EQ(instances_.Rings().size(), 1u);
  EXPECT_EQ(instances_.Rings()[0].placeAndRadius, glm::vec4(7, -3, 3, 0));
  EXPECT_EQ(glm::vec3(instances_.Rings()[0].color), glm::vec3(1, 0, 0));
  ring.SetEnabled(false);
  Collect();
  EXPECT_TRUE(instances_.Rings().empty());
}

}  // namespace
