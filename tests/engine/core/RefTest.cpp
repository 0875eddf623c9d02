// Checked references: a freed slot that a newer object takes over, a component removed from a live
// object and an engine that is gone must all read as empty, never as somebody else's object.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "common/TestWorld.h"

namespace {

class Marker : public engine::Component {};

TEST(Ref, AFreedSlotTakenByANewObjectDoesNotReviveOldReferences) {
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  engine::GameObject& old = engine.CreateObject("Old");
  const engine::Ref<engine::GameObject> toOld(&old);
  const engine::Ref<engine::GameObject> copy = toOld;
  const uint64_t oldId = old.InstanceId();
  engine.DestroyImmediate(old);

  // The newest free slot is the first one reused.
  engine::GameObject& next = engine.CreateObject("Next");
  const engine::Ref<engine::GameObject> toNext(&next);
  EXPECT_FALSE(toOld);
  EXPECT_FALSE(copy);
  EXPECT_EQ(toOld.Get(), nullptr);
  EXPECT_EQ(toNext.Get(), &next);
  EXPECT_NE(next.InstanceId(), oldId) << "ids name one object for the engine's whole life";
}

TEST(Ref, AComponentDestroyedOnALiveObjectReadsAsEmpty) {
  test::TestWorld world;
  engine::GameObject& holder = world.engine().CreateObject("Holder");
  auto* marker = holder.AddComponent<Marker>();
  const engine::Ref<Marker> toMarker(marker);
  const engine::Ref<engine::GameObject> toHolder(&holder);
  ASSERT_TRUE(toMarker);
  world.engine().Destroy(*marker);
  EXPECT_TRUE(toMarker) << "destroyed at the end of the frame, not before";
  world.Step();
  EXPECT_FALSE(toMarker);
  EXPECT_TRUE(toHolder);
  EXPECT_EQ(holder.GetComponent<Marker>(), nullptr);
}

TEST(Ref, ANullOrALooseComponentIsNotReferenced) {
  test::TestWorld world;
  auto loose = std::make_unique<Marker>();
  EXPECT_FALSE(loose->IsAlive());
  EXPECT_EQ(loose->InstanceId(), 0u);
  EXPECT_FALSE(engine::Ref<Marker>(loose.get()));
  EXPECT_FALSE(engine::Ref<Marker>(nullptr));
  Marker* added = world.engine().CreateObject("Holder").AddComponent<Marker>();
  EXPECT_TRUE(engine::Ref<Marker>(added));
}

TEST(Ref, AReferenceKeptPastItsEngineReadsAsEmptyWhenANewEngineReusesTheTable) {
  engine::Ref<engine::GameObject> survivor;
  {
    test::TestWorld first;
    survivor = &first.engine().CreateObject("First");
    ASSERT_TRUE(survivor);
  }
  EXPECT_FALSE(survivor);
  test::TestWorld second;
  // Many objects, so the slot the survivor names is certainly in use again.
  for (int i = 0; i < 64; ++i) second.engine().CreateObject("Second");
  EXPECT_FALSE(survivor);
  EXPECT_EQ(survivor.Get(), nullptr);
}

TEST(Ref, IdsStayUniqueWithinAnEngineWhileSlotsAreReused) {
  test::TestWorld world;
  std::set<uint64_t> ids;
  for (int round = 0; round < 3; ++round) {
    engine::GameObject& obj = world.engine().CreateObject("Churn");
    ids.insert(obj.InstanceId());
    ids.insert(obj.AddComponent<Marker>()->InstanceId());
    world.engine().DestroyImmediate(obj);
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(ids.count(0), 0u);
}

}  // namespace
