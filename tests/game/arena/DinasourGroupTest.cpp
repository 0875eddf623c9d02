// A herd's bodies and size, its connectivity check, the ad bonus, reinforcements and far-herd hiding.
#include "ArenaFixture.h"
#include "arena/PlayerControl.h"

namespace arena_test {
namespace {

TEST_F(ArenaTest, InitCreatesTheLeaderAtTheStartPointAndMembersRoundIt) {
  // MakeHerd counts the leader, so 31 bodies means initMenberCount 30 plus the leader.
  DinasourGroup* herd = MakeHerd(1, {50, 1, 50}, 31, false, 2);

  ASSERT_EQ(herd->GetGroupCount(), 31);
  EXPECT_EQ(herd->curMenberCount, 31);
  MemberDinasour* leader = herd->leaderDinasour.Get();
  EXPECT_EQ(herd->dinasourList.front().Get(), leader);
  EXPECT_TRUE(leader->isLeader);
  EXPECT_EQ(leader->transform().Position(), glm::vec3(50, 1, 50));
  // The leader weighs 100 against 1 for a member, so members that bump into it hardly shift it.
  EXPECT_EQ(leader->GetComponent<engine::RigidBody>()->mass, 100.0f);
  EXPECT_EQ(leader->transform().LocalScale(), glm::vec3(herd->mainDinasourScale));
  for (size_t i = 1; i < herd->dinasourList.size(); ++i) {
    MemberDinasour* body = herd->dinasourList[i].Get();
    // Members are placed at whole-unit offsets from -20 to 19 on x and z. With the start at 50,
    // both coordinates fall between 30 and 69, and the height stays that of the start point.
    const glm::vec3 offset = body->transform().LocalPosition() - herd->initPos;
    EXPECT_GE(offset.x, -20.0f);
    EXPECT_LE(offset.x, 19.0f);
    EXPECT_EQ(offset.x, std::floor(offset.x));
    EXPECT_GE(offset.z, -20.0f);
    EXPECT_LE(offset.z, 19.0f);
    EXPECT_EQ(offset.y, 0.0f);
    EXPECT_FALSE(body->isLeader);
    EXPECT_EQ(body->GetComponent<engine::RigidBody>()->mass, 1.0f);
    EXPECT_EQ(body->transform().LocalScale(), glm::vec3(herd->normalDinasourScale));
    EXPECT_EQ(body->modelTran->gameObject().name, "Dino_Trex");
    EXPECT_EQ(body->modelTran->Parent(), &body->transform());
    EXPECT_EQ(body->modelTran->LocalPosition(), glm::vec3(0.0f)) << "the model stands where its body does";
  }
}

TEST_F(ArenaTest, HerdOnAModelMissingFromTheTableSaysSoOnceAndStillMoves) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 5, false, 99);

  // All five bodies want the same missing model, yet the message appears once for the herd.
  EXPECT_EQ(world.log().Count("model 99 has no PrefabName"), 1);
  EXPECT_EQ(Follower(herd)->modelTran.Get(), nullptr);
  herd->moveDirection = {1, 0, 0};
  herd->StartMove();
  world.StepSeconds(1);
  // Movement must not depend on a model: the leader still covers more than 5 units in one second.
  EXPECT_GT(herd->leaderDinasour->transform().Position().x, 5.0f);
}

struct CapCase {
  int bodies;
  bool gainsABody;
};
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.bodies << " bodies"; }

class CapTest : public ArenaTest, public ::testing::WithParamInterface<CapCase> {};

// A body is created while the herd holds at most MaxMemberCount (100) bodies; past that only the size grows.
TEST_P(CapTest, ABodyIsAddedUpToOneOverTheCapThenTheSizeGrowsAlone) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, GetParam().bodies);
  // The case numbers are written for a cap of 100; a different cap stops the test here instead of
  // giving misleading failures.
  ASSERT_EQ(herd->MaxMemberCount, 100);

  MemberDinasour* added = herd->AddDinasour({0, 1, 5}, {0, 0, 1}, true);

  EXPECT_EQ(added != nullptr, GetParam().gainsABody);
  EXPECT_EQ(herd->GetGroupCount(), GetParam().bodies + (GetParam().gainsABody ? 1 : 0));
  // The size grows by one in every case, body or not. From 101 bodies the call returns null, the
  // bodies stay at 101 and the size becomes 102.
  EXPECT_EQ(herd->curMenberCount, GetParam().bodies + 1);
}

INSTANTIATE_TEST_SUITE_P(Bodies, CapTest, ::testing::Values(CapCase{99, true}, CapCase{100, true}, CapCase{101, false}),
                         [](const auto& info) { return std::to_string(info.param.bodies) + "Bodies"; });

// The size may exceed the number of bodies, because members gained beyond the cap are only
// counted.
struct RemoveCase {
  int sizeBefore;
  int bodiesAfter;
  int sizeAfter;
  bool logged;
};
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << "size " << c.sizeBefore << " with 101 bodies"; }

class RemoveAtCapTest : public ArenaTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveAtCapTest, TheBodyStaysWhileTheSizeExceedsTheBodiesByTwoOrMore) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 101);
  // Setting the size directly stands for members without a body: 104 with 101 bodies means three
  // of them.
  herd->curMenberCount = GetParam().sizeBefore;
  MemberDinasour* body = Follower(herd);

  // With size 103 and 101 bodies the gap is 2, so only the size drops, to 102. With size 102 the
  // gap is 1, so the body goes as well, leaving 100 bodies and size 101.
  herd->RemoveDinasour(body);

  EXPECT_EQ(herd->GetGroupCount(), GetParam().bodiesAfter);
  EXPECT_EQ(herd->curMenberCount, GetParam().sizeAfter);
  EXPECT_EQ(world.log().Contains("remove logical diansour"), GetParam().logged);
  // In a removal by count alone the body passed in stays active in the herd; otherwise it is
  // switched off.
  EXPECT_EQ(body->gameObject().ActiveSelf(), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RemoveAtCapTest,
                         ::testing::Values(RemoveCase{104, 101, 103, true}, RemoveCase{103, 101, 102, true},
                                           RemoveCase{102, 100, 101, false}, RemoveCase{101, 100, 100, false}),
                         [](const auto& info) {
                           return "Size" + std::to_string(info.param.sizeBefore) + "With101Bodies";
                         });

TEST_F(ArenaTest, RemovedBodyAndItsModelGoBackToThePool) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 3);
  MemberDinasour* body = Follower(herd);
  // Held by reference from before the removal, so the later check does not rely on the body still
  // pointing at its model.
  engine::GameObject& model = body->modelTran->gameObject();
  // The pool may already hold idle objects, so the test compares with these counts rather than
  // with fixed numbers.
  const int idleBodies = pool->IdleCount("MemberDinasour");
  const int idleModels = pool->IdleCount("Dino_Raptor");

  herd->RemoveDinasour(body);

  EXPECT_EQ(pool->IdleCount("MemberDinasour"), idleBodies + 1);
  EXPECT_EQ(pool->IdleCount("Dino_Raptor"), idleModels + 1);
  EXPECT_FALSE(model.ActiveSelf());
  // An idle body hangs under the pool again, so it no longer moves or disappears with the herd's
  // container.
  EXPECT_EQ(body->transform().Parent(), &pool->transform());
  EXPECT_EQ(herd->GetGroupCount(), 2);
}

TEST_F(ArenaTest, ChangeModelSwapsEveryBodysModel) {
  DinasourGroup* herd = MakeHerd(0, {0, 1, 0}, 3, true, 1);

  herd->ChangeModel(3);

  EXPECT_EQ(herd->modelId, 3);
  for (MemberDinasour* body : Live(herd->dinasourList)) {
    EXPECT_EQ(body->modelId, 3);
    EXPECT_EQ(body->modelTran->gameObject().name, "Dino_Stego");
  }
  // The three old models went back to the pool for reuse; they were not destroyed.
  EXPECT_EQ(pool->IdleCount("Dino_Raptor"), 3);
}

TEST_F(ArenaTest, ConnectivityFollowsChainsWithinReachOnly) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 6);
  // Each link is 9 units: a member's collider (radius 0.5) touches the 10-unit sphere of the one before.
  const float xs[] = {0.0f, 9.0f, 18.0f, 27.0f, 36.0f};
  for (int i = 0; i < 5; ++i) herd->dinasourList[static_cast<size_t>(i)]->transform().SetPosition({xs[i], 1, 0});
  // 10.6 units beyond the chain's end: its collider stays outside the last sphere.
  MemberDinasour* straggler = herd->dinasourList[5].Get();
  // From 36 to 46.6 is 10.6 units; less the collider's radius of 0.5 that leaves 10.1, just over
  // the reach of 10.
  straggler->transform().SetPosition({46.6f, 1, 0});
  straggler->isTouchLeader = true;  // left over from an earlier check
  // The bodies were moved by hand, so a frame runs to let the physics world take up the new places
  // before it is queried.
  world.Step();

  herd->CheckTouchLeader();

  for (int i = 0; i < 5; ++i) EXPECT_TRUE(herd->dinasourList[static_cast<size_t>(i)]->isTouchLeader) << i;
  EXPECT_FALSE(straggler->isTouchLeader);
  // The check has to clear the old mark and must not count the straggler as visited.
  EXPECT_FALSE(straggler->isCheckTouch);
}

// What stands between a herd's leader and its far member decides whether the chain holds.
enum class Link { OtherHerdsBody, OwnUntaggedBody, Wanderer, HiddenOwnBody };
struct LinkCase {
  Link link;
  bool holds;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << static_cast<int>(c.link); }

class ConnectivityLinkTest : public ArenaTest, public ::testing::WithParamInterface<LinkCase> {};

// The link is put in place first, then CheckTouchLeader runs once, and the far member's mark tells
// whether the chain held.
TEST_P(ConnectivityLinkTest, AChainRunsThroughHerdBodiesOfAnyHerdAndNothingElse) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 3);
  DinasourGroup* other = MakeHerd(2, {0, 1, 60}, 2);
  // Leader at 0, the far member at 18: only a body at 9 can link them (each 10-unit sphere reaches 9.5).
  herd->leaderDinasour->transform().SetPosition({0, 1, 0});
  MemberDinasour* far = Follower(herd, 1);
  // The near edge of the far member's collider is at 17.5, beyond the leader's reach of 10 but
  // only 8.5 from a link at 9.
  far->transform().SetPosition({18, 1, 0});
  engine::GameObject* link = nullptr;
  switch (GetParam().link) {
    case Link::OtherHerdsBody:
      link = &Follower(other)->gameObject();
      break;
    case Link::OwnUntaggedBody:
      link = &Follower(herd, 2)->gameObject();
      // The body remains a member of the herd; only its tag changes, so the case shows that the
      // search goes by tag and not by membership.
      link->tag = "Untagged";
      break;
    case Link::Wanderer:
      link = pool->Take("WanderDinasour");
      break;
    case Link::HiddenOwnBody:
      link = &Follower(herd, 2)->gameObject();
      break;
  }
  ASSERT_NE(link, nullptr);
  link->transform().SetPosition({9, 1, 0});
  // The own third body stays out of the way unless it is the link.
  if (GetParam().link != Link::OwnUntaggedBody && GetParam().link != Link::HiddenOwnBody) {
    Follower(herd, 2)->transform().SetPosition({0, 1, -40});
  }
  world.Step();
  // Hidden only after the frame, so the body was already in the physics world and has to drop out
  // of queries as soon as it is switched off.
  if (GetParam().link == Link::HiddenOwnBody) link->SetActive(false);

  herd->CheckTouchLeader();

  EXPECT_EQ(far->isTouchLeader, GetParam().holds);
  // The search passes through the other herd's body and leaves its marks there, so the flags of
  // one herd can be changed by another herd's check.
  if (GetParam().link == Link::OtherHerdsBody) {
    EXPECT_TRUE(Follower(other)->isTouchLeader) << "a body of another herd within reach is marked too";
    EXPECT_TRUE(Follower(other)->isCheckTouch);
  }
}

std::string LinkName(const ::testing::TestParamInfo<LinkCase>& info) {
  // Indexed by the value of Link, so the order must match the order in which the enum declares its
  // values.
  static const char* const names[] = {"OtherHerdsBody", "OwnUntaggedBody", "Wanderer", "HiddenOwnBody"};
  return names[static_cast<int>(info.param.link)];
}

INSTANTIATE_TEST_SUITE_P(Links, ConnectivityLinkTest,
                         ::testing::Values(LinkCase{Link::OtherHerdsBody, true}, LinkCase{Link::OwnUntaggedBody, false},
                                           LinkCase{Link::Wanderer, false}, LinkCase{Link::HiddenOwnBody, false}),
                         LinkName);

TEST_F(ArenaTest, ABodyComponentDestroyedAloneLeavesItsCollidersWithoutAQueryTarget) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 2);
  MemberDinasour* body = Follower(herd);
  auto* collider = body->GetComponent<engine::Collider>();
  ASSERT_EQ(collider->QueryTarget(), body);
  // The cast picks out the component alone: the game object and its collider live on, which keeps
  // the collider pointer usable below.
  world.engine().Destroy(*static_cast<engine::Component*>(body));
  world.Step();
  EXPECT_EQ(collider->QueryTarget(), nullptr) << "queries must not hand out a destroyed body";
}

TEST_F(ArenaTest, MovingHerdChecksConnectivityEverySixtyFrames) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 2);
  // With no speed the follower stays 3 units from the leader, well within reach, so only the frame
  // count decides when it is marked.
  herd->moveSpeed = 0;
  MemberDinasour* near = Follower(herd);
  near->transform().SetPosition({3, 1, 0});
  herd->StartMove();

  world.Step(59);
  EXPECT_FALSE(near->isTouchLeader);
  world.Step(1);
  EXPECT_TRUE(near->isTouchLeader);
}

TEST_F(ArenaTest, AdBonusAddsTenStandingMembersRoundTheLeader) {
  DinasourGroup* herd = MakeHerd(0, {20, 1, 20}, 2, true);

  herd->ADAddCount();

  ASSERT_EQ(herd->GetGroupCount(), 12);
  EXPECT_EQ(herd->curMenberCount, 12);
  // The first two entries are the leader and the follower that MakeHerd created, so the bonus
  // members start at index 2.
  for (size_t i = 2; i < herd->dinasourList.size(); ++i) {
    MemberDinasour* body = herd->dinasourList[i].Get();
    const glm::vec3 offset = body->transform().Position() - herd->leaderDinasour->transform().Position();
    EXPECT_LE(std::abs(offset.x), 15.0f);
    EXPECT_LE(std::abs(offset.z), 15.0f);
    EXPECT_FALSE(body->isMove);
  }
}

TEST_F(ArenaTest, RivalsGainReinforcementsWhileThePlayersHerdDoesNot) {
  DinasourGroup* player = MakeHerd(0, {0, 1, 0}, 2, true);
  DinasourGroup* rival = MakeHerd(1, {100, 1, 0}, 2);
  player->moveSpeed = rival->moveSpeed = 0;
  player->StartMove();
  rival->StartMove();

  // Even two of the longest waits take only 38 seconds, so the rival grows from 2 to at least 4.
  // Shorter waits bring more, hence the lower bound.
  world.StepSeconds(40);  // at least two waits of 1 to 19 seconds

  EXPECT_EQ(player->GetGroupCount(), 2);
  EXPECT_GE(rival->GetGroupCount(), 4);
  EXPECT_EQ(rival->curMenberCount, rival->GetGroupCount());
  EXPECT_EQ(player->RunningRoutineCount("IEAddNpcDinasour"), 0);
}

// The wait is drawn from 1 to 19 seconds; frame by frame until the first one comes.
MemberDinasour* NextReinforcement(test::TestWorld& world, DinasourGroup& rival) {
  // Steps until the herd gains a body and stops in that very frame, so the newcomer is seen where
  // it joined. The limit of 20 * 60 frames, 20 seconds at 60 frames a second, outlasts the longest
  // wait; if nobody came the result is null.
  const int before = rival.GetGroupCount();
  for (int frame = 0; frame < 20 * 60 && rival.GetGroupCount() == before; ++frame) world.Step();
  return rival.GetGroupCount() > before ? rival.dinasourList.back().Get() : nullptr;
}

TEST_F(ArenaTest, AReinforcementJoinsFourUnitsBehindTheLeadersBody) {
  DinasourGroup* rival = MakeHerd(1, {100, 1, 0}, 1);
  rival->moveSpeed = 0;
  rival->moveDirection = {1, 0, 0};  // the heading: the body's own forward axis stays +z
  rival->StartMove();

  MemberDinasour* body = NextReinforcement(world, *rival);

  ASSERT_NE(body, nullptr);
  const glm::vec3 leader = rival->leaderDinasour->transform().Position();
  EXPECT_NEAR(body->transform().Position().x, leader.x, 0.05f);
  // Behind is measured along the body's forward axis, +z, so the newcomer stands at the leader's z
  // less 4 even though the herd is heading along +x.
  EXPECT_NEAR(body->transform().Position().z, leader.z - 4.0f, 0.05f);
  // The newcomer takes over the herd's movement and heading at once, without another StartMove.
  EXPECT_TRUE(body->isMove);
  EXPECT_EQ(body->moveDirection, glm::vec3(1, 0, 0));
}

TEST_F(ArenaTest, StopMoveFreezesBodiesAndEndsTheHerdsRoutines) {
  DinasourGroup* rival = MakeHerd(1, {0, 1, 0}, 3);
  rival->StartMove();
  // Makes sure the routine was running, since the zero after StopMove would otherwise prove
  // nothing.
  ASSERT_EQ(rival->RunningRoutineCount("IEAddNpcDinasour"), 1);

  rival->StopMove();

  EXPECT_FALSE(rival->isMove);
  for (MemberDinasour* body : Live(rival->dinasourList)) EXPECT_FALSE(body->isMove);
  EXPECT_EQ(rival->RunningRoutineCount("IEAddNpcDinasour"), 0);
  EXPECT_EQ(rival->RunningRoutineCount("IECheckAndHide"), 0);
}

class HideTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    player = MakeHerd(0, {0, 1, 0}, 1, true);
    // The player's steering is what rival herds find the player's leader through.
    engine::GameObject& container = player->gameObject();
    // The hand-built body is given back first because PlayerControl::Init sets the herd up again;
    // the tests then use the leader it gets there.
    player->RecycleAll();
    container.AddComponent<PlayerControl>()->Init();
    rival = MakeHerd(1, {250, 1, 0}, 4);
    // Without speed the herds keep their 250 units apart until a test moves the leader itself.
    player->moveSpeed = rival->moveSpeed = 0;
    player->StartMove();
    rival->StartMove();
  }

  // Checks the bodies still alive; a herd without any passes for either value.
  bool AllActive(bool active) const {
    for (MemberDinasour* body : Live(rival->dinasourList)) {
      if (body->gameObject().ActiveSelf() != active) return false;
    }
    return true;
  }

  DinasourGroup* player = nullptr;
  DinasourGroup* rival = nullptr;
};

TEST_F(HideTest, FarRivalHerdHidesAfterTwoSecondsAndShowsAgainWithin200Units) {
  world.StepSeconds(1.9);
  EXPECT_TRUE(AllActive(true));
  // The total is now 2.1 seconds, just past the two-second check that had not yet come at 1.9.
  world.StepSeconds(0.2);
  EXPECT_FALSE(rival->IsShow());
  EXPECT_TRUE(AllActive(false));

  player->leaderDinasour->transform().SetPosition({60, 1, 0});  // 190 units from the rival's leader
  // Showing again also waits for the next check, so two more seconds have to pass.
  world.StepSeconds(2.0);
  EXPECT_TRUE(rival->IsShow());
  EXPECT_TRUE(AllActive(true));
  // A model that was switched off must return to its moving animation when the herd is shown
  // again.
  EXPECT_EQ(rival->leaderDinasour->modelTran->gameObject().GetComponent<engine::Animator>()->CurrentState(), "Move");
}

TEST_F(HideTest, AReinforcementOfAHiddenHerdJoinsHidden) {
  world.StepSeconds(2.1);
  ASSERT_FALSE(rival->IsShow());
  rival->StopRoutine("IECheckAndHide");  // so that only the reinforcement decides what is shown

  MemberDinasour* body = NextReinforcement(world, *rival);

  ASSERT_NE(body, nullptr);
  // The newcomer follows the herd's hidden state; an active one would stand alone where the rest
  // cannot be seen.
  EXPECT_FALSE(body->gameObject().ActiveSelf());
}

// Two lone leaders falling side by side in the air: nothing touches them, so they stay exactly
// the given distance apart at every check.
class HideDistanceTest : public ArenaTest, public ::testing::WithParamInterface<float> {};

TEST_P(HideDistanceTest, ARivalExactly200UnitsAwayIsShownAndOneBeyondIsHidden) {
  // A start height of 500 keeps both leaders in free fall for the 2.1 seconds, so the ground does
  // not push either of them sideways.
  DinasourGroup* player = MakeHerd(0, {0, 500, 0}, 1, true);
  engine::GameObject& container = player->gameObject();
  player->RecycleAll();
  container.AddComponent<PlayerControl>()->Init();
  DinasourGroup* rival = MakeHerd(1, {GetParam(), 500, 0}, 1);
  player->moveSpeed = rival->moveSpeed = 0;
  player->StartMove();
  rival->StartMove();

  world.StepSeconds(2.1);

  const float apart =
      rival->leaderDinasour->transform().Position().x - player->leaderDinasour->transform().Position().x;
  // Exact equality is meant: a drift of any size would leave the test on the wrong side of the
  // limit without saying so.
  ASSERT_EQ(apart, GetParam());
  // The limit itself counts as near: 200 is shown and 200.5 is hidden.
  EXPECT_EQ(rival->IsShow(), GetParam() <= 200.0f);
  EXPECT_EQ(rival->leaderDinasour->gameObject().ActiveSelf(), GetParam() <= 200.0f);
}

INSTANTIATE_TEST_SUITE_P(Distances, HideDistanceTest, ::testing::Values(200.0f, 200.5f),
                         [](const auto& info) { return info.param == 200.0f ? "Exactly200" : "Beyond200"; });

TEST_F(HideTest, HidingEndsOnceThePlayersHerdHasNoLeader) {
  world.StepSeconds(2.1);
  ASSERT_TRUE(AllActive(false));

  // Takes away the leader from which the rival measures its distance.
  player->RecycleAll();
  world.StepSeconds(2.0);

  EXPECT_EQ(rival->RunningRoutineCount("IECheckAndHide"), 0);
  // The routine ends without showing the herd again, so the bodies stay as the last check left
  // them.
  EXPECT_TRUE(AllActive(false));
}

}  // namespace
}  // namespace arena_test

namespace arena_test {
namespace {

// The pool's body template no longer builds (a broken download): the herd gets no body at all.
TEST_F(ArenaTest, AHerdsSizeCountsTheBodiesItReallyGotWhenThePoolRunsShort) {
  // Points the template name at a prefab that cannot be built, so taking a body from the pool now
  // yields none.
  pool->AddTemplate("MemberDinasour", "Prefabs/NoSuchBody");

  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 10);

  EXPECT_EQ(herd->GetGroupCount(), 0);
  // Ten bodies were asked for and none came. The size follows the bodies received, not the number
  // requested.
  EXPECT_EQ(herd->curMenberCount, 0);
  EXPECT_EQ(herd->AddDinasour({0, 1, 5}, {0, 0, 1}, true), nullptr);
  EXPECT_EQ(herd->curMenberCount, 0) << "below the cap no body means no member";
}

// A scene change or a stray Destroy can take bodies or the pool away while the herd still lists
// them; every walk of the herd must then skip what is gone (under the sanitizer build a raw
// pointer here reads freed memory).
TEST_F(ArenaTest, BodiesDestroyedBehindTheHerdsBackAreSkippedByEveryWalk) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 4);
  herd->StartMove();
  // The follower goes before the leader, and neither is removed through the herd, so its list
  // still has entries for both.
  world.engine().DestroyImmediate(Follower(herd, 2)->gameObject());
  world.engine().DestroyImmediate(herd->leaderDinasour->gameObject());

  // Passes the sixtieth frame, on which a moving herd runs its connectivity check, here without a
  // leader to start from.
  world.Step(61);  // the followers' steps and one connectivity check
  herd->ChangeModel(2);
  herd->StopMove();
  herd->RecycleAll();

  EXPECT_EQ(herd->GetGroupCount(), 0);
  EXPECT_EQ(herd->curMenberCount, 0);
}

TEST_F(ArenaTest, HerdWhosePoolIsGoneGainsNoBodyAndSaysWhy) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 3);
  // Kept from before RecycleAll, which empties the list that Follower reads.
  MemberDinasour* follower = Follower(herd);
  // The herd's container hangs under the controller, so its bodies outlive the pool object.
  world.engine().DestroyImmediate(pool->transform().gameObject());

  EXPECT_EQ(herd->AddDinasour({0, 1, 5}, {0, 0, 1}, true), nullptr);
  EXPECT_TRUE(world.log().Contains("has no pool DinasourPool"));
  // The failed addition changes nothing: the size stays at the three bodies the herd already had.
  EXPECT_EQ(herd->curMenberCount, 3);
  herd->RecycleAll();
  // With no pool to return to, the body is switched off and lets go of its model, but it is not
  // destroyed, so the pointer still holds.
  EXPECT_FALSE(follower->gameObject().ActiveSelf());
  EXPECT_EQ(follower->modelTran.Get(), nullptr);
}

}  // namespace
}  // namespace arena_test
