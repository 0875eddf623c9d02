// The renderer's copy of the scene's blocks follows what the scene registers, and only that.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/EngineFixtures.h"
#include "engine/assets/SceneManager.h"
#include "engine/render/StaticBlocks.h"
#include "engine/visual/BlockRenderer.h"
#include "engine/visual/Visuals.h"

namespace {

// Takes each block's position from the translation column of its matrix and sorts by x, then z, so
// the comparisons below don't depend on the order blocks are registered in. Height isn't part of
// the sort: two blocks at the same x and z may come out either way round.
std::vector<glm::vec3> Places(const engine::StaticBlocks& blocks) {
  std::vector<glm::vec3> places;
  for (const auto& block : blocks.Instances()) places.emplace_back(block.place[3]);
  std::sort(places.begin(), places.end(), [](glm::vec3 a, glm::vec3 b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });
  return places;
}

TEST(StaticBlocks, ANewSceneWithAsManyObjectsReplacesTheOldBlocks) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  auto& scenes = engine.Get<engine::SceneManager>();
  const auto& list = engine.Get<engine::Visuals>().Blocks();
  engine::StaticBlocks blocks;

  ASSERT_TRUE(scenes.LoadScene("BlocksHere").Loaded());
  world.Step();
  // Both scenes must hold equally many objects, or a copy that watched nothing but the object
  // count would pass too.
  const int objects = engine.ObjectCount();
  EXPECT_TRUE(blocks.Update(list));
  EXPECT_EQ(Places(blocks), (std::vector<glm::vec3>{{-10, 1, 0}, {10, 1, 0}}));
  EXPECT_FALSE(blocks.Update(list)) << "nothing changed: no new copy";

  ASSERT_TRUE(scenes.LoadScene("BlocksThere").Loaded());
  world.Step();
  ASSERT_EQ(engine.ObjectCount(), objects) << "the fixture's point: the object count stays";
  EXPECT_TRUE(blocks.Update(list));
  EXPECT_EQ(Places(blocks), (std::vector<glm::vec3>{{0, 3, 40}, {0, 3, 80}}));
}

TEST(StaticBlocks, ABlockLeavesWhileItsObjectIsInactiveAndComesBack) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<engine::SceneManager>().LoadScene("BlocksHere").Loaded());
  world.Step();
  const auto& list = engine.Get<engine::Visuals>().Blocks();
  engine::StaticBlocks blocks;
  // The first copy is taken here, so a true from the updates below comes from the change just
  // made.
  blocks.Update(list);

  engine::GameObject* left = engine.Find("Left");
  ASSERT_NE(left, nullptr);
  left->SetActive(false);
  // No step runs between SetActive and Update: the list has to show the change at once. Destroy
  // further down gets a step first.
  EXPECT_TRUE(blocks.Update(list));
  EXPECT_EQ(Places(blocks), (std::vector<glm::vec3>{{10, 1, 0}}));
  left->SetActive(true);
  EXPECT_TRUE(blocks.Update(list));
  EXPECT_EQ(Places(blocks).size(), 2u);
  engine.Destroy(*engine.Find("Right"));
  world.Step();
  EXPECT_TRUE(blocks.Update(list));
  EXPECT_EQ(Places(blocks), (std::vector<glm::vec3>{{-10, 1, 0}}));
}

// Half sizes are size times scale over two; the bevel is scaled too, but held to the smallest
// half. In the second row 12 * 2 / 2 gives 12 and 1.6 * 2 gives 3.2; in the wall 2 / 2 leaves 1,
// which cuts 1.6 down to 1. The last row stretches y alone: half height and centre are tripled
// while the bevel stays 0.5.
TEST(StaticBlocks, SizeAndBevelAreInWorldUnitsAndTheBevelFitsTheThinnestSide) {
  struct Case {
    glm::vec3 size, scale, center;
    float bevel;
    glm::vec3 half, place;
    float worldBevel;
  } cases[] = {
      {{12, 8, 12}, {1, 1, 1}, {0, 0, 0}, 1.6f, {6, 4, 6}, {0, 0, 0}, 1.6f},
      {{12, 8, 12}, {2, 2, 2}, {0, 0, 0}, 1.6f, {12, 8, 12}, {0, 0, 0}, 3.2f},
      {{504, 10, 2}, {1, 1, 1}, {0, 0, 0}, 1.6f, {252, 5, 1}, {0, 0, 0}, 1.0f},  // a wall's thin side
      {{2, 2, 2}, {1, 3, 1}, {0, 1, 0}, 0.5f, {1, 3, 1}, {0, 3, 0}, 0.5f},       // the centre scales too
  };
  for (const Case& c : cases) {
    // A world for each case keeps it to a single registered block, which Instances()[0] below
    // counts on.
    test::FixtureWorld world;
    engine::Engine& engine = world.engine();
    engine::GameObject& object = engine.CreateObject("Block");
    object.transform().SetLocalScale(c.scale);
    auto& block = *object.AddComponent<engine::BlockRenderer>();
    block.size = c.size;
    block.center = c.center;
    block.bevel = c.bevel;
    // Fields are set after AddComponent enabled it: the copy is taken when the renderer first looks.
    engine::StaticBlocks blocks;
    blocks.Update(engine.Get<engine::Visuals>().Blocks());
    ASSERT_EQ(blocks.Instances().size(), 1u);
    const auto& instance = blocks.Instances()[0];
    EXPECT_EQ(glm::vec3(instance.halfAndBevel), c.half);
    EXPECT_FLOAT_EQ(instance.halfAndBevel.w, c.worldBevel);
    EXPECT_EQ(glm::vec3(instance.place[3]), c.place);
  }
}

}  // namespace
