// What the renderer draws of the scene's bodies each frame: where each model stands, which cut of it,
// which are left out, and the rings on the ground.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/EngineFixtures.h"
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
    for (const Detail detail : {Detail::Near, Detail::Far}) {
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

TEST_F(ModelInstancesTest, BodiesSmallOnScreenTakeTheFarCut) {
  Body({0, 0, 0});
  Body({0, 0, 0}, 0.5f);
  // At this view a body of scale 1 just covers more pixels than the far cut's limit; one of 0.5 does not.
  const float distance = glm::length(ArenaView().eye - glm::vec3(0, engine::DinoShapes::kBoundCentreHeight * 0.75f, 0));
  const float pixels = ModelInstances::kFarBelowPixels * distance / (engine::DinoShapes::kBoundRadius * 0.75f);
  Collect(ArenaView(pixels));
  EXPECT_EQ(instances_.Models(kRaptor, Detail::Near).size(), 1u);
  EXPECT_EQ(instances_.Models(kRaptor, Detail::Far).size(), 1u);
  // Unknown models draw as the plain one.
  Body({2, 0, 0}, 1.0f, 0.0f, engine::DinoShapes::kCount);
  Collect();
  EXPECT_EQ(instances_.Models(0, Detail::Near).size() + instances_.Models(0, Detail::Far).size(), 1u);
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
