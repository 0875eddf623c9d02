/*
 * Steps small worlds and compares the exact order in which the engine calls component hooks,
 * routines and stage handlers. Recorders write entries of frame number, name and hook into a
 * shared journal, where frame 0 stands for what happens before the first step. Their callbacks
 * create, destroy or add things in the middle of a frame, since the engine must keep its order
 * while the lists it walks are changing. Later tests do the same with an application quit raised
 * inside an update and with handlers that add or remove handlers of their own stage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/HookRecorder.h"
#include "common/TestWorld.h"

namespace {

using test::Journal;
using test::Recorder;

// The part before the wait runs inside StartRoutine, so its note appears between A's Update and
// B's. The rest runs in the next frame, after the Updates.
engine::Routine NoteAcrossOneFrame(Recorder& recorder) {
  recorder.Note("routine runs");
  co_await engine::NextFrame();
  recorder.Note("routine resumes");
}

TEST(FrameOrder, HooksOfObjectsCreatedBeforeAndDuringFramesFollowTheOneOrder) {
  Journal journal;  // outlives the world, whose teardown still runs hooks
  test::TestWorld world;
  engine::Engine& engine = world.engine();

  auto* a = engine.CreateObject("A").AddComponent<Recorder>(journal, "A");
  auto* b = engine.CreateObject("B").AddComponent<Recorder>(journal, "B");
  a->onUpdate = [&](Recorder& self) {
    // The frame check makes C and the routine once, in frame 1, though the callback runs in all
    // three frames.
    if (engine.time().FrameCount() != 1) return;
    engine.CreateObject("C").AddComponent<Recorder>(journal, "C");
    self.StartRoutine("Note", NoteAcrossOneFrame(self));
  };
  b->onLateUpdate = [&](Recorder& self) {
    // Destroying only marks B here. C still gets its LateUpdate in frame 2 before B is disabled
    // and destroyed.
    if (engine.time().FrameCount() == 2) engine.Destroy(self.gameObject());
  };
  // AddComponent has already run Awake and OnEnable, hence the entries of frame 0; Start waits for
  // this call.
  world.Step(3);

  const Journal expected = {
      "0 A:Awake", "0 A:OnEnable", "0 B:Awake", "0 B:OnEnable",
      // Frame 1: C is created during A's Update and gets no Update or LateUpdate yet.
      "1 A:Start", "1 B:Start", "1 A:Update", "1 C:Awake", "1 C:OnEnable", "1 A:routine runs", "1 B:Update",
      "1 A:LateUpdate", "1 B:LateUpdate",
      // Frame 2: C starts; the routine resumes after every Update; B goes at the end of the frame.
      "2 C:Start", "2 A:Update", "2 B:Update", "2 C:Update", "2 A:routine resumes", "2 A:LateUpdate", "2 B:LateUpdate",
      "2 C:LateUpdate", "2 B:OnDisable", "2 B:OnDestroy", "3 A:Update", "3 C:Update", "3 A:LateUpdate",
      "3 C:LateUpdate"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(engine.Find("B"), nullptr);
}

/// A second copy of a service that removes itself as it wakes.
class DuplicateService : public Recorder {
 public:
  using Recorder::Recorder;
  // Destroy does not cut the waking short: the journal still shows OnEnable after Awake, and the
  // object goes in the next frame.
  void Awake() override {
    Recorder::Awake();
    engine::GameObject::Destroy(gameObject());
  }
};

TEST(FrameOrder, StartsThatKeepAddingComponentsAreCutAfterSixteenRoundsAndGoOnNextFrame) {
  Journal journal;
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  int made = 0;
  // The function captures itself by reference, so the copies given to the links all go back to
  // this variable and the shared count. It must stay in scope while the world is stepped.
  std::function<void(Recorder&)> addNext = [&](Recorder&) {
    if (made == 20) return;
    ++made;
    // Setting onStart after adding the component is early enough, because Start runs in a later
    // round and not inside AddComponent.
    engine.CreateObject("Link").AddComponent<Recorder>(journal, "L")->onStart = addNext;
  };
  engine.CreateObject("First").AddComponent<Recorder>(journal, "F")->onStart = addNext;
  world.Step();
  // One component starts per round: First in round 1, then fifteen links, which makes 16. The last
  // of them has already created link 16, which is left waiting.
  EXPECT_EQ(
      std::count(journal.begin(), journal.end(), "1 F:Start") + std::count(journal.begin(), journal.end(), "1 L:Start"),
      16);
  world.Step();
  // Link 16 starts now, followed by 17 to 20. Number 20 finds the count at its limit and adds
  // nothing, so five starts are seen.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "2 L:Start"), 5);
}

TEST(FrameOrder, AnObjectDestroyedAsItWakesBetweenFramesNeverStartsOrUpdates) {
  Journal journal;
  test::TestWorld world;
  world.engine().CreateObject("Duplicate").AddComponent<DuplicateService>(journal, "Dup");
  world.Step(2);

  // Frame 1 holds just the removal: no Start and no Update come before it, and frame 2 adds
  // nothing.
  const Journal expected = {"0 Dup:Awake", "0 Dup:OnEnable", "1 Dup:OnDisable", "1 Dup:OnDestroy"};
  EXPECT_EQ(journal, expected);
}

/// Adds a recorder to its own object when it wakes, as services that assemble themselves do.
class SelfAssembler : public engine::Component {
 public:
  explicit SelfAssembler(Journal& journal) : journal_(journal) {}
  void Awake() override { gameObject().AddComponent<Recorder>(journal_, "Added"); }

 private:
  Journal& journal_;
};

TEST(FrameOrder, ComponentAddedWhileItsObjectWakesIsEnabledOnce) {
  Journal journal;
  test::TestWorld world;
  engine::GameObject& obj = world.engine().CreateObject("Hidden");
  // Switched off first, so that adding the component does not wake it yet. SetActive(true) then
  // walks the object's components, and the recorder added during that walk could be enabled both
  // by AddComponent and by the walk.
  obj.SetActive(false);
  obj.AddComponent<SelfAssembler>(journal);
  obj.SetActive(true);
  world.Step();

  const Journal expected = {"0 Added:Awake", "0 Added:OnEnable", "1 Added:Start", "1 Added:Update",
                            "1 Added:LateUpdate"};
  EXPECT_EQ(journal, expected);
}

}  // namespace

namespace {

/// Counts its hooks; the one told to quits the application from its Update, as a quit button does.
class Quitter : public engine::Component {
 public:
  bool quitInUpdate = false;
  int updates = 0;
  int quits = 0;
  void Update() override {
    ++updates;
    // Clears the flag as it reads it, so the quit is raised once.
    if (!std::exchange(quitInUpdate, false)) return;
    // New objects grow the component list the frame is walking before the quit walks it too.
    for (int i = 0; i < 64; ++i) gameObject().engine().CreateObject("Late").AddComponent<Quitter>();
    // This starts a second walk over the components while the frame's own walk is still in
    // progress.
    gameObject().engine().NotifyApplicationQuit();
  }
  void OnApplicationQuit() override { ++quits; }
};

// One update for Second and Third shows that the frame carried on after the quit inside First's
// Update, and one quit each shows that the nested walk neither missed nor repeated a component.
TEST(FrameOrder, ApplicationQuitAskedDuringUpdateReachesEveryComponentOnceAndTheFrameGoesOn) {
  test::TestWorld world;
  std::vector<Quitter*> quitters;
  for (const char* name : {"First", "Second", "Third"}) {
    quitters.push_back(world.engine().CreateObject(name).AddComponent<Quitter>());
  }
  quitters[0]->quitInUpdate = true;
  world.Step();

  for (Quitter* q : quitters) {
    EXPECT_EQ(q->updates, 1) << q->gameObject().name;
    EXPECT_EQ(q->quits, 1) << q->gameObject().name;
  }
  const auto late = world.engine().FindObjectsOfType<Quitter>();
  // The 3 first objects and the 64 made in the update. Those were created before the quit was
  // raised, so it reaches them as well.
  EXPECT_EQ(late.size(), 67u);
  for (Quitter* q : late) EXPECT_EQ(q->quits, 1);
}

}  // namespace

namespace {

/// A module's handler that writes its name when called and may change the stage's handlers meanwhile.
class NamedHandler : public engine::StageHandler {
 public:
  NamedHandler(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  std::function<void()> onRun;
  void RunStage(engine::Stage) override {
    journal_.push_back(name_);
    // Takes the action out before running it, so it happens in the first walk and not again in the
    // second frame.
    if (auto run = std::exchange(onRun, nullptr)) run();
  }

 private:
  Journal& journal_;
  std::string name_;
};

struct HandlerChangeCase {
  const char* what;
  // Given the engine and handlers A, B, C (added in that order), what A does during the first walk.
  std::function<void(engine::Engine&, NamedHandler&, NamedHandler&, NamedHandler&)> change;
  Journal expected;  // over two frames
};

TEST(FrameOrder, AHandlerThatChangesItsStageDuringTheWalkNeitherSkipsNorCallsARemovedOne) {
  // Removing an entry moves the later ones forward, so a walk that simply counted on would skip B
  // after A removes itself. The expected lists show frame 1 followed by frame 2.
  const std::vector<HandlerChangeCase> cases = {
      {"A removes itself",
       [](engine::Engine& e, NamedHandler& a, NamedHandler&, NamedHandler&) {
         e.RemoveStageHandler(engine::Stage::Tweens, a);
       },
       {"A", "B", "C", "B", "C"}},
      {"A removes B, not yet called",
       [](engine::Engine& e, NamedHandler&, NamedHandler& b, NamedHandler&) {
         e.RemoveStageHandler(engine::Stage::Tweens, b);
       },
       {"A", "C", "A", "C"}},
      {"A removes itself and B",
       [](engine::Engine& e, NamedHandler& a, NamedHandler& b, NamedHandler&) {
         e.RemoveStageHandler(engine::Stage::Tweens, a);
         e.RemoveStageHandler(engine::Stage::Tweens, b);
       },
       {"A", "C", "C"}},
  };
  for (const HandlerChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    test::TestWorld world;
    engine::Engine& engine = world.engine();
    NamedHandler a(journal, "A");
    NamedHandler b(journal, "B");
    // The handler is called z because c is the loop's case; it still writes C.
    NamedHandler z(journal, "C");
    for (NamedHandler* h : {&a, &b, &z}) engine.AddStageHandler(engine::Stage::Tweens, *h);
    a.onRun = [&] { c.change(engine, a, b, z); };
    world.Step(2);
    EXPECT_EQ(journal, c.expected);
    // The engine keeps referring to handlers it was given, and these are destroyed before the
    // world, so they are taken out first. Removing one that the case already removed is allowed.
    for (NamedHandler* h : {&a, &b, &z}) engine.RemoveStageHandler(engine::Stage::Tweens, *h);
  }
}

TEST(FrameOrder, AHandlerAddedDuringItsStageRunsInThatWalk) {
  Journal journal;
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  NamedHandler first(journal, "first");
  NamedHandler added(journal, "added");
  engine.AddStageHandler(engine::Stage::Render, first);
  // The stage's list grows while it is being walked, and the walk must go on to the new end in the
  // same frame.
  first.onRun = [&] { engine.AddStageHandler(engine::Stage::Render, added); };
  world.Step(2);
  EXPECT_EQ(journal, (Journal{"first", "added", "first", "added"}));
  engine.RemoveStageHandler(engine::Stage::Render, first);
  engine.RemoveStageHandler(engine::Stage::Render, added);
}

}  // namespace
