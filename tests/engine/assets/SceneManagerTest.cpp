/*
 * Checks how engine::SceneManager swaps scenes: which objects survive, who is told, when a
 * requested load takes effect and what remains when a scene file is faulty. Each test first loads
 * "First" into a fresh FixtureWorld. A load called between frames is finished when LoadScene
 * returns, whereas one asked for in a component's Update is carried out at the end of that frame.
 * The returned SceneLoad covers both, being pending until the outcome is known.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/EngineFixtures.h"
#include "engine/assets/SceneManager.h"

namespace {

// Compares bare names over the whole object list, so the check that objects are gone does not
// depend on how Find resolves a name.
bool Exists(engine::Engine& engine, const std::string& name) {
  for (const auto& obj : engine.Objects()) {
    if (obj->name == name) return true;
  }
  return false;
}

TEST(SceneManager, LoadingReplacesTheSceneButPersistentObjectsSurvive) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("First").Loaded());
  EXPECT_EQ(engine.Get<::engine::SceneManager>().ActiveSceneName(), "First");

  engine::GameObject* keeper = engine.Find("Keeper");
  ASSERT_NE(keeper, nullptr);
  auto* probe = keeper->GetComponent<test::Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->target, engine.Find("Rock")) << "scene references start at a root's name";
  EXPECT_EQ(probe->peer, engine.Find("Doomed")->GetComponent<test::Probe>());

  // Must come before the second load. The checks after it compare the pointer and read the probe
  // taken earlier, so the keeper has to be the same object and not a rebuilt one.
  keeper->MarkPersistent();
  engine.Destroy(*engine.Find("Doomed"));  // still queued when the scene goes
  std::vector<std::string> loaded;
  // Subscribed after "First" was loaded, so the list must end up with "Second" alone.
  engine.Get<::engine::SceneManager>().OnSceneLoaded([&loaded](const std::string& name) { loaded.push_back(name); });
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("Second").Loaded());
  // Lets frames pass with the destruction of Doomed still asked for, although its scene has been
  // replaced. That must neither log an error nor disturb the new scene.
  world.Step(2);

  EXPECT_EQ(engine.Get<::engine::SceneManager>().ActiveSceneName(), "Second");
  EXPECT_EQ(loaded, std::vector<std::string>{"Second"});
  EXPECT_EQ(engine.Find("Keeper"), keeper);
  EXPECT_EQ(probe->label, "keeper");
  EXPECT_NE(engine.Find("Arena"), nullptr);
  for (const char* gone : {"Scenery", "Rock", "Doomed"}) EXPECT_FALSE(Exists(engine, gone)) << gone;
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
}

TEST(SceneManager, ASubscriberThatSubscribesOthersMeetsThemFromTheNextLoad) {
  test::FixtureWorld world;
  engine::SceneManager& scenes = world.engine().Get<::engine::SceneManager>();
  std::vector<std::string> calls;
  // While "First" loads, this adds 40 subscribers, of which only number 0 records anything. They
  // must not run in that same load, so "added First" is absent from the expected calls. On
  // "Second" it returns early and adds no more, and the new subscriber runs after it.
  scenes.OnSceneLoaded([&](const std::string& name) {
    calls.push_back("first " + name);
    // Enough of them that a list which moves its entries would move the one running now.
    if (name != "First") return;
    for (int i = 0; i < 40; ++i)
      scenes.OnSceneLoaded([&calls, i](const std::string& n) {
        if (i == 0) calls.push_back("added " + n);
      });
    // Uses the captures again after the list has grown, which would go wrong if the running
    // callback had been moved or freed.
    calls.push_back("first still " + name);
  });
  ASSERT_TRUE(scenes.LoadScene("First").Loaded());
  ASSERT_TRUE(scenes.LoadScene("Second").Loaded());
  EXPECT_EQ(calls, (std::vector<std::string>{"first First", "first still First", "first Second", "added Second"}));
}

/// Asks for a scene change from inside a frame.
class SceneSwitch : public engine::Component {
 public:
  std::string scene = "Second";
  std::string sceneDuringFrame;
  engine::SceneLoad load;
  // Runs in each frame the component lives through, so every Step makes a new request and replaces
  // the stored result.
  void Update() override {
    engine::SceneManager& scenes = gameObject().engine().Get<::engine::SceneManager>();
    load = scenes.LoadScene(scene);
    sceneDuringFrame = scenes.ActiveSceneName();
  }
};

TEST(SceneManager, ALoadAskedForDuringAFrameHappensAtItsEnd) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("First").Loaded());
  engine::GameObject& switcher = engine.CreateObject("Switch");
  auto* sceneSwitch = switcher.AddComponent<SceneSwitch>();
  // The scene change destroys the component, after which the raw pointer must not be used. The Ref
  // turns false instead.
  engine::Ref<SceneSwitch> alive(sceneSwitch);
  // One step covers both halves: Update asks for "Second", and the swap is done before Step
  // returns.
  world.Step();

  EXPECT_FALSE(alive) << "the switch belonged to the old scene";
  EXPECT_EQ(engine.Get<::engine::SceneManager>().ActiveSceneName(), "Second");
  EXPECT_NE(engine.Find("Arena"), nullptr);
  EXPECT_EQ(engine.Find("Keeper"), nullptr);
}

TEST(SceneManager, ALoadAskedForDuringAFrameReportsItsOutcomeAtTheEndOfTheFrame) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("First").Loaded());
  auto* sceneSwitch = engine.CreateObject("Switch").AddComponent<SceneSwitch>();
  // Keeps the switch alive through the successful load at the end of the test, where its result is
  // still read through the raw pointer.
  sceneSwitch->gameObject().MarkPersistent();
  sceneSwitch->scene = "NoSuchScene";
  engine::SceneLoad seenInFrame;
  struct Peek : engine::Component {
    SceneSwitch* source = nullptr;
    engine::SceneLoad* copy = nullptr;
    // Copies the result after Update has set it and before the frame's end settles it. The copy
    // still reports the failure after the step, so copies of a SceneLoad share one outcome.
    void LateUpdate() override { *copy = source->load; }
  };
  auto* peek = engine.CreateObject("Peek").AddComponent<Peek>();
  peek->source = sceneSwitch;
  peek->copy = &seenInFrame;
  world.Step();

  EXPECT_TRUE(seenInFrame.Failed()) << "the frame is over and the same result now says what happened";
  EXPECT_FALSE(seenInFrame.Pending());
  EXPECT_EQ(engine.Get<::engine::SceneManager>().ActiveSceneName(), "First");

  sceneSwitch->scene = "Second";
  struct PendingCheck : engine::Component {
    SceneSwitch* source = nullptr;
    bool pendingInFrame = false;
    // Being pending can only be observed inside the frame, because the result is settled by the
    // time Step returns.
    void LateUpdate() override { pendingInFrame = source->load.Pending(); }
  };
  // The check is added to this object and read after "Second" has replaced "First", so its owner
  // has to survive the swap.
  peek->gameObject().MarkPersistent();
  auto* check = peek->gameObject().AddComponent<PendingCheck>();
  check->source = sceneSwitch;
  world.Step();
  EXPECT_TRUE(check->pendingInFrame) << "a loading screen waits on it during the frame";
  EXPECT_TRUE(sceneSwitch->load.Loaded());
  EXPECT_EQ(engine.Get<::engine::SceneManager>().ActiveSceneName(), "Second");
}

struct BrokenCase {
  const char* scene;
  const char* place;  // where the error line says the fault is
};

class BrokenScene : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenScene, KeepsTheLoadedSceneAndLogsOneError) {
  test::FixtureWorld world;
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<::engine::SceneManager>().LoadScene("First").Loaded());
  const size_t objects = engine.Objects().size();
  // Drops the lines logged so far, so that the counts below concern the failed load alone.
  world.log().Clear();

  EXPECT_TRUE(engine.Get<::engine::SceneManager>().LoadScene(GetParam().scene).Failed());

  EXPECT_EQ(engine.Get<::engine::SceneManager>().ActiveSceneName(), "First");
  // In "Broken" the fault is in the object at index 1, the second one, so an equal count also
  // shows that the object before it was not left behind.
  EXPECT_EQ(engine.Objects().size(), objects);
  EXPECT_NE(engine.Find("Keeper"), nullptr);
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 1);
  const std::string file = std::string("Scenes/") + GetParam().scene + ".json";
  // For "Broken" the text sought is "Scenes/Broken.json: /objects/1/components/0/type".
  EXPECT_EQ(world.log().Count(file + ": " + GetParam().place), 1);
  // A further frame shows that the failed load left no removal of the old scene waiting.
  world.Step();
  EXPECT_NE(engine.Find("Keeper"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenScene,
                         ::testing::Values(BrokenCase{"Broken", "/objects/1/components/0/type"},
                                           BrokenCase{"Malformed", "not valid JSON"},
                                           BrokenCase{"Missing", "missing"}));

}  // namespace
