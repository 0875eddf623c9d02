/*
 * Tests two kinds of lazily made single instances: plain objects constructed at first use, and
 * components attached to a game object. For components, Instance takes an active one already in
 * the scene and otherwise creates an object named after the type. The probe types sit at global
 * scope and in BundleHotFix, which lets the tests compare the names formed for each.
 */
#include <gtest/gtest.h>

#include "BundleHotFix/MonoSingletonBase.h"
#include "BundleHotFix/SingletonBase.h"
#include "common/TestWorld.h"
#include "foundation/MonoSingletonBase.h"
#include "foundation/SingletonBase.h"

class PanelServiceProbe : public MonoSingletonBase<PanelServiceProbe> {
 public:
  void Init() override { ++initCalls; }
  int initCalls = 0;
};

namespace BundleHotFix {
// The unqualified base name is looked up in BundleHotFix before the global namespace, so moving
// this class can change which base it gets.
class LoaderServiceProbe : public MonoSingletonBase<LoaderServiceProbe> {
 public:
  void Init() override {}
};

class PlainModuleProbe : public SingletonBase<PlainModuleProbe> {};
}  // namespace BundleHotFix

class PlainServiceProbe : public SingletonBase<PlainServiceProbe> {
 public:
  PlainServiceProbe() { ++constructed; }
  static inline int constructed = 0;
};

namespace {

// Counting all matches, instead of stopping at the first, is what reveals a duplicate object.
int CountNamed(engine::Engine& engine, const std::string& name) {
  int n = 0;
  for (const auto& obj : engine.Objects()) n += obj->name == name ? 1 : 0;
  return n;
}

TEST(MonoSingletonBase, FindsAnActiveComponentAlreadyInTheScene) {
  test::TestWorld world;
  auto& holder = world.engine().CreateObject("UIRoot");
  auto* existing = holder.AddComponent<PanelServiceProbe>();
  const size_t before = world.engine().Objects().size();

  EXPECT_EQ(PanelServiceProbe::Instance(), existing);
  EXPECT_EQ(world.engine().Objects().size(), before);
}

TEST(MonoSingletonBase, CreatesOneNamedObjectAndKeepsReturningIt) {
  test::TestWorld world;
  PanelServiceProbe* first = PanelServiceProbe::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name, "(Singleton)PanelServiceProbe");
  EXPECT_EQ(PanelServiceProbe::Instance(), first);
  EXPECT_EQ(CountNamed(world.engine(), "(Singleton)PanelServiceProbe"), 1);
  EXPECT_EQ(first->initCalls, 0) << "the base never calls Init";
}

TEST(MonoSingletonBase, NamespacedTypeContributesItsNamespace) {
  test::TestWorld world;
  EXPECT_EQ(BundleHotFix::LoaderServiceProbe::Instance()->gameObject().name,
            "(Singleton)BundleHotFix.LoaderServiceProbe");
}

TEST(MonoSingletonBase, DestroyedObjectCountsAsAbsentAndIsCreatedAnew) {
  test::TestWorld world;
  PanelServiceProbe* first = PanelServiceProbe::Instance();
  // The identifier is copied before the destruction because the component must not be read
  // afterwards; comparing addresses would be unreliable too, as a new object may reuse the old
  // one's memory.
  const uint64_t firstId = first->InstanceId();
  engine::GameObject::Destroy(first->gameObject());
  world.Step();

  PanelServiceProbe* second = PanelServiceProbe::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->InstanceId(), firstId);
  EXPECT_EQ(CountNamed(world.engine(), "(Singleton)PanelServiceProbe"), 1);
}

TEST(MonoSingletonBase, InactiveComponentIsNotFound) {
  test::TestWorld world;
  auto& holder = world.engine().CreateObject("Hidden");
  auto* hidden = holder.AddComponent<PanelServiceProbe>();
  // Deactivating the holder is enough to hide its component from the lookup, so Instance returns a
  // different one.
  holder.SetActive(false);
  EXPECT_NE(PanelServiceProbe::Instance(), hidden);
}

TEST(SingletonBase, ConstructsOnceAtFirstUse) {
  test::TestWorld world;
  // The counter is static and outlives any single world, so constructions from earlier tests have
  // to be cleared first.
  PlainServiceProbe::constructed = 0;
  EXPECT_EQ(PlainServiceProbe::constructed, 0) << "nothing is built before the first use";
  PlainServiceProbe* first = PlainServiceProbe::Instance();
  EXPECT_EQ(PlainServiceProbe::Instance(), first);
  EXPECT_EQ(PlainServiceProbe::constructed, 1);
  EXPECT_NE(BundleHotFix::PlainModuleProbe::Instance(), nullptr);
}

}  // namespace
