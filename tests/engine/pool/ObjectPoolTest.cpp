#include <gtest/gtest.h>

#include <vector>

#include "common/EngineFixtures.h"
#include "engine/assets/SceneManager.h"
#include "engine/pool/Pool.h"
#include "engine/pool/PoolManager.h"

namespace {

using test::Probe;

struct Fixture {
  test::FixtureWorld world;
  engine::ObjectPool* pool = nullptr;
  engine::ObjectPool* other = nullptr;
  Fixture() {
    EXPECT_TRUE(world.engine().Get<::engine::SceneManager>().LoadScene("Pools").Loaded());
    pool = world.engine().Get<::engine::PoolManager>().Get("DinasourPool");
    other = world.engine().Get<::engine::PoolManager>().Get("UIItemPool");
    EXPECT_TRUE(pool && other);
  }
  engine::GameObject* Take() { return pool->Take("Body"); }
};

TEST(ObjectPool, ReturnedObjectsAreTakenFirstInFirstOut) {
  Fixture f;
  ASSERT_EQ(f.pool->IdleCount("Body"), 1) << "preloaded";
  engine::GameObject* a = f.Take();
  engine::GameObject* b = f.Take();
  engine::GameObject* c = f.Take();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(f.pool->CreatedCount("Body"), 3);

  f.pool->Return(*b);
  f.pool->Return(*c);
  f.pool->Return(*a);
  EXPECT_EQ(f.Take(), b);
  EXPECT_EQ(f.Take(), c);
  EXPECT_EQ(f.Take(), a);
  engine::GameObject* fresh = f.Take();
  EXPECT_TRUE(fresh != a && fresh != b && fresh != c);
  EXPECT_EQ(f.pool->CreatedCount("Body"), 4);
}

TEST(ObjectPool, AReturnedObjectKeepsItsFieldValuesAndComesBackActive) {
  Fixture f;
  engine::GameObject& elsewhere = f.world.engine().CreateObject("Arena");
  engine::GameObject* body = f.Take();
  ASSERT_NE(body, nullptr);
  body->GetComponent<Probe>()->count = 42;
  body->transform().SetParent(&elsewhere.transform());

  f.pool->Return(*body);
  EXPECT_FALSE(body->ActiveSelf());
  EXPECT_EQ(body->transform().Parent(), &f.pool->transform());
  f.world.Step();

  EXPECT_EQ(f.Take(), body);
  EXPECT_TRUE(body->ActiveInHierarchy());
  EXPECT_EQ(body->GetComponent<Probe>()->count, 42);
  EXPECT_EQ(body->GetComponent<Probe>()->awakeCalls, 1);
}

TEST(ObjectPool, RefusesObjectsItDidNotGiveOutOrAlreadyHas) {
  Fixture f;
  engine::GameObject& stranger = f.world.engine().CreateObject("Stranger");
  engine::GameObject* fromOther = f.other->Take("Body");
  engine::GameObject* mine = f.Take();
  ASSERT_TRUE(fromOther && mine);

  f.pool->Return(stranger);
  f.pool->Return(*fromOther);
  f.pool->Return(*mine);
  f.pool->Return(*mine);

  EXPECT_TRUE(stranger.ActiveSelf());
  EXPECT_TRUE(fromOther->ActiveSelf());
  EXPECT_EQ(f.world.log().Count("refused"), 3);
  EXPECT_EQ(f.pool->IdleCount("Body"), 1);
  EXPECT_EQ(f.Take(), mine);
  EXPECT_NE(f.Take(), mine) << "one return, one take";
}

TEST(ObjectPool, AnIdleObjectDestroyedMeanwhileIsNotHandedOut) {
  Fixture f;
  engine::GameObject* body = f.Take();
  ASSERT_NE(body, nullptr);
  f.pool->Return(*body);
  engine::GameObject::Destroy(*body);
  f.world.Step();

  engine::GameObject* next = f.Take();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->IsAlive());
  EXPECT_EQ(f.pool->CreatedCount("Body"), 2);
}

TEST(ObjectPool, UnknownTemplateGivesNothingAndOneError) {
  Fixture f;
  EXPECT_EQ(f.pool->Take("Brontosaurus"), nullptr);
  EXPECT_EQ(f.world.log().CountAt(engine::LogLevel::Error), 1);
  EXPECT_TRUE(f.world.log().Contains("Brontosaurus"));
}

}  // namespace

namespace {

TEST(Pool, ASecondPoolOfTheSameNameIsRefusedAndTheFirstKeepsWorking) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("TwinPools").Loaded());
  auto* first = engine.Find("ArenaPool")->GetComponent<engine::Pool>();
  auto* second = engine.Find("SparePool")->GetComponent<engine::Pool>();

  EXPECT_EQ(engine.Get<::engine::PoolManager>().Get("DinasourPool"), first->pool());
  EXPECT_EQ(second->pool(), nullptr);
  EXPECT_EQ(world.log().Count("pool DinasourPool already exists"), 1);
  EXPECT_NE(first->pool()->Take("Body"), nullptr);

  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("Second").Loaded());
  EXPECT_EQ(engine.Get<::engine::PoolManager>().Get("DinasourPool"), nullptr);
}

}  // namespace
