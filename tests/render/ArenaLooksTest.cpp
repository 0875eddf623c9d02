// The arena as the game's data sets it up for drawing: every body's model on the ground, every
// obstacle drawn as the box it bumps into, and the player's herd marked by the ring under its leader.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "arena/PlayerControl.h"
#include "common/TestWorld.h"
#include "data/PlayerData.h"
#include "engine/assets/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/visual/BlockRenderer.h"
#include "engine/visual/GroundRing.h"
#include "engine/visual/ModelRenderer.h"
#include "engine/visual/Visuals.h"

namespace {

// Each test gets a new world, so herds and moved leaders do not carry over from one test to the
// next.
class ArenaLooks : public ::testing::Test {
 protected:
  // The herd count is set once the scene has loaded and before the world steps, so the two steps
  // run with the requested number. Tests look at the visuals only after this.
  void LoadArena(int herds) {
    ASSERT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
    GameControl::Instance()->groupCount = herds;
    world.Step(2);
  }

  engine::Visuals& visuals() { return world.engine().Get<engine::Visuals>(); }

  test::TestWorld world;
};

TEST_F(ArenaLooks, EveryModelStandsOnTheGround) {
  LoadArena(10);
  world.StepSeconds(3.0);  // wanderers out, herds settled
  std::set<int> shapes;
  int models = 0;
  for (const engine::ModelRenderer* model : visuals().Models().Enabled()) {
    const engine::Transform& t = model->transform();
    // The feet offset is in the model's own units, so it grows with the body: an offset of -0.5 at
    // scale 2 needs the body at height 1 to touch the ground.
    const float feet = t.Position().y + model->feet * t.LossyScale().y;
    EXPECT_NEAR(feet, 0.0f, 0.06f) << model->gameObject().name << " at scale " << t.LossyScale().y;
    shapes.insert(model->shapeId);
    ++models;
  }
  EXPECT_GT(models, 100);
  // The set keeps distinct shapes, so many bodies sharing one model count once.
  EXPECT_GE(shapes.size(), 10u) << "ten herds of ten models, wanderers in the plain one";
}

TEST_F(ArenaLooks, EveryObstacleIsDrawnAsTheBoxItBlocksWith) {
  LoadArena(3);
  int obstacles = 0;
  for (const auto& object : world.engine().Objects()) {
    if (!object || object->tag != "Obstacle") continue;
    SCOPED_TRACE(object->name);
    const auto* box = object->GetComponent<engine::BoxCollider>();
    const auto* block = object->GetComponent<engine::BlockRenderer>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(block, nullptr) << "an obstacle nobody can see";
    EXPECT_EQ(block->size, box->size);
    EXPECT_EQ(block->center, box->center);
    ++obstacles;
  }
  EXPECT_GT(obstacles, 4);
  // The loop proves that each obstacle has a block; equal totals prove that no block is drawn for
  // anything else and that none is switched off.
  EXPECT_EQ(static_cast<int>(visuals().Blocks().Enabled().size()), obstacles);
}

TEST_F(ArenaLooks, TheRingFollowsThePlayersLeaderOnly) {
  LoadArena(3);
  ASSERT_EQ(visuals().Rings().Enabled().size(), 1u);
  const engine::GroundRing& ring = *visuals().Rings().Enabled()[0];
  const MemberDinasour* leader = PlayerControl::Instance()->dinasourGrup->leaderDinasour.Get();
  ASSERT_NE(leader, nullptr);
  // Captures by reference, so a later call compares the positions of that moment. Height is left
  // out, since ring and body may sit at different heights, but the scales must match exactly.
  const auto under = [&] {
    const glm::vec3 a = ring.transform().Position(), b = leader->transform().Position();
    return std::hypot(a.x - b.x, a.z - b.z) < 1e-3f &&
           ring.transform().LossyScale() == leader->transform().LossyScale();
  };
  EXPECT_TRUE(under());
  // The leader is moved directly, 13 units along the ground (12 and 5 on the two axes), far past
  // the 0.001 tolerance. A ring that stayed behind would fail the next check.
  engine::Transform& moved = const_cast<MemberDinasour*>(leader)->transform();
  moved.SetPosition(moved.Position() + glm::vec3(12, 0, -5));
  world.Step();
  EXPECT_TRUE(under());
  // A herd without its leader (between matches) shows no ring.
  PlayerControl::Instance()->dinasourGrup->RecycleAll();
  // The ring is updated while the world steps, so the recycled herd shows only after one.
  world.Step();
  EXPECT_TRUE(visuals().Rings().Enabled().empty());
}

}  // namespace
