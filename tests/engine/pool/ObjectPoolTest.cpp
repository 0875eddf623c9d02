/*
 * Drives object pools through scenes loaded from fixture files: objects are taken by template
 * name, returned, destroyed or rebuilt, and the pool's counts, the identity of the objects and the
 * captured log show what happened. Loading the scene makes the pools, which the tests then look up
 * by name in PoolManager. Where an object is destroyed with Destroy, the world is stepped before
 * the counts are read. Tests that change a template work on their own copy of the fixtures, since
 * they overwrite a file on disk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/EngineFixtures.h"
#include "common/TestFiles.h"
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
    // ASSERT macros return from the function and cannot be used in a constructor, so a failed load
    // or a missing pool is only recorded here and the test body still runs.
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
  ASSERT_EQ(f.pool->transform().ChildCount(), 1);
  EXPECT_FALSE(f.pool->transform().GetChild(0)->gameObject().ActiveSelf()) << "a preloaded object waits hidden";
  // The first take uses up the preloaded object and the next two find nothing idle, so two are
  // built: 1 + 2 = 3 created.
  engine::GameObject* a = f.Take();
  engine::GameObject* b = f.Take();
  engine::GameObject* c = f.Take();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(f.pool->CreatedCount("Body"), 3);

  // The order of return differs from the order of taking, so a pool that handed out the last one
  // returned, or went by age, would fail the takes below.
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
  elsewhere.transform().SetPosition({5, 0, 0});
  engine::GameObject* body = f.Take();
  ASSERT_NE(body, nullptr);
  body->GetComponent<Probe>()->count = 42;
  // Local x 1 under a parent at x 5 puts the body at world x 6. Return changes the parent back to
  // the pool and has to keep that world position, not the local one.
  body->transform().SetParent(&elsewhere.transform(), false);
  body->transform().SetLocalPosition({1, 0, 0});

  f.pool->Return(*body);
  EXPECT_FALSE(body->ActiveSelf());
  EXPECT_EQ(body->transform().Parent(), &f.pool->transform());
  EXPECT_EQ(body->transform().Position(), glm::vec3(6, 0, 0)) << "it waits where it was left";
  f.world.Step();

  EXPECT_EQ(f.Take(), body);
  EXPECT_TRUE(body->ActiveInHierarchy());
  EXPECT_EQ(body->GetComponent<Probe>()->count, 42);
  // Reuse does not run awake again, and the fields are not reset either, so whoever takes an
  // object must set up what a fresh use needs.
  EXPECT_EQ(body->GetComponent<Probe>()->awakeCalls, 1);
}

TEST(ObjectPool, RefusesObjectsItDidNotGiveOutOrAlreadyHas) {
  Fixture f;
  engine::GameObject& stranger = f.world.engine().CreateObject("Stranger");
  engine::GameObject* fromOther = f.other->Take("Body");
  engine::GameObject* mine = f.Take();
  ASSERT_TRUE(fromOther && mine);

  // Three of these four returns are refused: the stranger, the other pool's object although its
  // template has the same name, and the second return of mine.
  f.pool->Return(stranger);
  f.pool->Return(*fromOther);
  f.pool->Return(*mine);
  f.pool->Return(*mine);

  EXPECT_TRUE(stranger.ActiveSelf());
  EXPECT_TRUE(fromOther->ActiveSelf());
  EXPECT_EQ(f.world.log().Count("refused"), 3);
  // Had the repeated return been queued, the count would be 2 and the next two takes would give
  // one object to two users.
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
  EXPECT_EQ(f.pool->IdleCount("Body"), 0) << "a destroyed object is not waiting";

  engine::GameObject* next = f.Take();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->IsAlive());
  // The preloaded object and its successor make 2: a destroyed object stays in the created total.
  EXPECT_EQ(f.pool->CreatedCount("Body"), 2);
  EXPECT_EQ(f.pool->IdleCount("Body"), 0);
}

// The last four add up to created at every step of the test below; after its final step that is 4
// = 0 + 2 + 1 + 1.
struct Counts {
  int created, idle, inUse, lost, discarded;
  bool operator==(const Counts&) const = default;
};

// GoogleTest prints through this operator when a comparison fails, so the message names each
// count.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "created " << c.created << ", idle " << c.idle << ", in use " << c.inUse << ", lost " << c.lost
             << ", discarded " << c.discarded;
}

// The values are matched to the fields by position and all are int, so a swapped pair would still
// compile; keep this order equal to that of Counts.
Counts CountsOf(const engine::ObjectPool& pool, std::string_view name) {
  return {pool.CreatedCount(name), pool.IdleCount(name), pool.InUseCount(name), pool.LostCount(name),
          pool.DiscardedCount(name)};
}

// Every object a pool built is at each moment idle, in use, lost (destroyed while out: a leak) or
// discarded (destroyed while waiting in the pool: no leak).
TEST(ObjectPool, EveryObjectBuiltIsIdleInUseLostOrDiscarded) {
  Fixture f;
  std::vector<engine::GameObject*> out;
  // Each step goes on from the state the one before left, including the objects held in out, so
  // the steps cannot be reordered and the wanted counts are running totals.
  const struct {
    const char* step;
    std::function<void()> act;
    Counts want;
  } steps[] = {
      {"preloaded", [] {}, {1, 1, 0, 0, 0}},
      {"three taken",
       [&] {
         out = {f.Take(), f.Take(), f.Take()};
       },
       {3, 0, 3, 0, 0}},
      {"one returned, one destroyed while out",
       [&] {
         f.pool->Return(*out[1]);
         engine::GameObject::Destroy(*out[2]);
       },
       {3, 1, 1, 1, 0}},
      {"the returned one destroyed while waiting", [&] { engine::GameObject::Destroy(*out[1]); }, {3, 0, 1, 1, 1}},
      {"one more taken", [&] { out.push_back(f.Take()); }, {4, 0, 2, 1, 1}},
  };
  for (const auto& s : steps) {
    s.act();
    // Destruction asked for in the step has to take effect before the counts are read.
    f.world.Step();
    EXPECT_EQ(CountsOf(*f.pool, "Body"), s.want) << s.step;
  }
  EXPECT_EQ(CountsOf(*f.pool, "Nothing"), (Counts{0, 0, 0, 0, 0}));
}

TEST(ObjectPool, CountsAndNamesOfTemplatesAndPools) {
  Fixture f;
  EXPECT_EQ(f.pool->TemplateNames(), std::vector<std::string>{"Body"});
  EXPECT_EQ(f.world.engine().Get<::engine::PoolManager>().Names(),
            (std::vector<std::string>{"DinasourPool", "UIItemPool"}));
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

  // The name still leads to the first component's pool. The refused component stays on its object
  // but holds no pool, so users of pool() must allow for null.
  EXPECT_EQ(engine.Get<::engine::PoolManager>().Get("DinasourPool"), first->pool());
  EXPECT_EQ(second->pool(), nullptr);
  EXPECT_EQ(world.log().Count("pool DinasourPool already exists"), 1);
  EXPECT_NE(first->pool()->Take("Body"), nullptr);

  // Loading another scene also takes the pool out of the manager, which frees the name. The two
  // component pointers are not used after this.
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("Second").Loaded());
  EXPECT_EQ(engine.Get<::engine::PoolManager>().Get("DinasourPool"), nullptr);
}

TEST(Pool, AGoneSetUpRemovesOnlyThePoolItMade) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("Pools").Loaded());
  engine::GameObject& setUp = *engine.Find("DinasourPool");
  engine::GameObject& home = engine.CreateObject("Home");
  // The name now leads to this pool while the object that set up the first one still exists. Its
  // teardown must check which pool is registered: removing by name alone would take the
  // replacement away.
  engine::ObjectPool& replacement =
      engine.Get<::engine::PoolManager>().Create(engine, "DinasourPool", home.transform());
  engine.DestroyImmediate(setUp);
  EXPECT_EQ(engine.Get<::engine::PoolManager>().Get("DinasourPool"), &replacement);
  // Nobody took over this name, so here the teardown does remove the entry.
  engine.DestroyImmediate(*engine.Find("UIItemPool"));
  EXPECT_EQ(engine.Get<::engine::PoolManager>().Get("UIItemPool"), nullptr);
}

}  // namespace

namespace {

// The pools of the "Pools" scene on a copy of the fixtures, so that a test can replace Templates/Body.
struct ReplaceFixture {
  // Declared before world, because world is built from its path and must be gone before the copied
  // files are.
  test::FixtureCopy files;
  test::FixtureWorld world{files.path()};
  engine::ObjectPool* pool = nullptr;
  ReplaceFixture() {
    EXPECT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("Pools").Loaded());
    pool = world.engine().Get<engine::PoolManager>().Get("DinasourPool");
    EXPECT_NE(pool, nullptr);
  }
  // The text is written before the cached template is unloaded, so the next take reads the new
  // file. The cache key leaves out the .json extension that the file path needs.
  void ReplaceBody(const std::string& text) {
    test::WriteRaw(files.Resource("Templates/Body.json"), text);
    world.engine().Get<engine::Resources>().Unload("Templates/Body");
  }
};

// Nothing is checked for null here, so callers first assert that they have an object, and it must
// carry a Probe.
int CountOf(const engine::GameObject* obj) { return obj->GetComponent<Probe>()->count; }

TEST(ObjectPool, ATemplateReplacedInTheCacheBetweenTwoTakesGivesTheNewValuesToTheNextInstance) {
  ReplaceFixture f;
  engine::GameObject* first = f.pool->Take("Body");
  ASSERT_NE(first, nullptr);

  // Written directly, not with ReplaceBody, to look at the moment when the file is new but the old
  // template is still cached.
  test::WriteRaw(
      f.files.Resource("Templates/Body.json"),
      R"({ "name": "Body", "components": [{ "type": "Probe", "count": 5 }], "children": [{ "name": "Tail" }] })");
  engine::GameObject* cached = f.pool->Take("Body");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(CountOf(cached), 1) << "the file alone changes nothing until its template is unloaded";

  f.world.engine().Get<engine::Resources>().Unload("Templates/Body");
  engine::GameObject* second = f.pool->Take("Body");
  engine::GameObject* fromOther = f.world.engine().Get<engine::PoolManager>().Get("UIItemPool")->Take("Body");
  ASSERT_TRUE(second && fromOther);
  EXPECT_EQ(CountOf(second), 5);
  EXPECT_NE(second->transform().Find("Tail"), nullptr);
  EXPECT_EQ(second->transform().Find("Head"), nullptr);
  EXPECT_EQ(CountOf(fromOther), 5) << "every pool of that template builds the new one";
  EXPECT_EQ(CountOf(first), 1) << "an object built before keeps what it was built with";

  // The raw pointer must not be followed once the object is destroyed; the Ref can still be asked
  // and then gives null.
  const engine::Ref<engine::GameObject> firstRef(first);
  f.pool->Return(*first);
  engine::GameObject* afterReturn = f.pool->Take("Body");
  ASSERT_NE(afterReturn, nullptr);
  EXPECT_NE(afterReturn, first) << "an idle object of the old template is not handed out";
  EXPECT_EQ(CountOf(afterReturn), 5);
  f.world.Step();
  EXPECT_EQ(firstRef.Get(), nullptr) << "it is destroyed instead";
  // Four were built: first, cached, second and afterReturn. The last three are still out, and
  // first counts as discarded, not lost, because it had been returned.
  EXPECT_EQ(CountsOf(*f.pool, "Body"), (Counts{4, 0, 3, 0, 1})) << "the pool discarded it itself";
  EXPECT_EQ(f.world.log().CountAt(engine::LogLevel::Error), 0);
}

TEST(ObjectPool, ATemplateReplacedByABrokenFileBuildsNothingUntilItIsMended) {
  ReplaceFixture f;
  // 1e39 is valid JSON but beyond the largest float, about 3.4e38, so the file parses and the
  // field is what fails.
  f.ReplaceBody(R"({ "name": "Body", "components": [{ "type": "Probe", "speed": 1e39 }] })");
  // Unloading the template does not touch the idle object; it is still counted until a take finds
  // it outdated.
  ASSERT_EQ(f.pool->IdleCount("Body"), 1) << "preloaded";
  EXPECT_EQ(f.pool->Take("Body"), nullptr) << "not even the idle one of the old template";
  EXPECT_EQ(f.world.log().Count("Resources/Templates/Body.json: /components/0/speed: number out of range"), 1);

  f.ReplaceBody(R"({ "name": "Body", "components": [{ "type": "Probe", "count": 9 }] })");
  engine::GameObject* mended = f.pool->Take("Body");
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(CountOf(mended), 9);
  // The preloaded object and the mended one: the failed take added nothing.
  EXPECT_EQ(f.pool->CreatedCount("Body"), 2);
}

}  // namespace
