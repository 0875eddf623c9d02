// The rule by which touching herds take members from each other and eliminate lone leaders.
#include "ArenaFixture.h"
#include "data/MissionCheckMgr.h"

namespace arena_test {
namespace {

// Body counts include the leader, so a herd of 5 has four followers.
struct FollowerCase {
  const char* name;
  int firstBodies;
  int secondBodies;
  int firstAfter;
  int secondAfter;
};
void PrintTo(const FollowerCase& c, std::ostream* os) { *os << c.name; }

class FollowerContactTest : public ArenaTest, public ::testing::WithParamInterface<FollowerCase> {};

// A contact between followers moves exactly one body from the smaller herd to the larger: 5
// against 8 becomes 4 against 9, whichever side is handed in first. Equal herds exchange nothing.
// The stored curMenberCount must follow the counted bodies on both sides.
TEST_P(FollowerContactTest, TheSmallerHerdLosesTheTouchingFollower) {
  const FollowerCase& c = GetParam();
  DinasourGroup* first = MakeHerd(1, {0, 1, 0}, c.firstBodies);
  // The herds start 200 units apart, so the chosen pair is the contact under test and not a chance
  // meeting of other bodies.
  DinasourGroup* second = MakeHerd(2, {200, 1, 0}, c.secondBodies);

  Contact(Follower(first), Follower(second));

  EXPECT_EQ(first->GetGroupCount(), c.firstAfter);
  EXPECT_EQ(first->curMenberCount, c.firstAfter);
  EXPECT_EQ(second->GetGroupCount(), c.secondAfter);
  EXPECT_EQ(second->curMenberCount, c.secondAfter);
}

INSTANTIATE_TEST_SUITE_P(Counts, FollowerContactTest,
                         ::testing::Values(FollowerCase{"FiveAgainstEight", 5, 8, 4, 9},
                                           FollowerCase{"EightAgainstFive", 8, 5, 9, 4},
                                           FollowerCase{"SixAgainstSix", 6, 6, 6, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// A captured body is not handed over. The old object is switched off and a different one is added
// at the end of the winner's list, taking over the position and heading and the moving state of
// its new herd.
TEST_F(ArenaTest, CapturedFollowerReappearsMovingInTheWinnerWhereItStood) {
  DinasourGroup* small = MakeHerd(1, {0, 1, 0}, 5);
  DinasourGroup* large = MakeHerd(2, {200, 1, 0}, 8);
  small->StartMove();
  large->StartMove();
  MemberDinasour* lost = Follower(small);
  lost->moveDirection = {1, 0, 0};

  Contact(lost, Follower(large));
  const glm::vec3 where = lost->transform().Position();  // as it stood when the contact was found

  EXPECT_FALSE(lost->gameObject().ActiveSelf());
  MemberDinasour* gained = large->dinasourList.back().Get();
  EXPECT_NE(gained, lost);
  EXPECT_EQ(gained->dinasourGroup.Get(), large);
  EXPECT_FALSE(gained->isLeader);
  EXPECT_TRUE(gained->isMove);
  EXPECT_EQ(gained->transform().Position(), where);
  // The lost body was heading along +x, so the new model's forward vector must have an x of 1.
  EXPECT_NEAR(gained->modelTran->Forward().x, 1.0f, 1e-5f);
}

TEST_F(ArenaTest, LoneLeaderIsEliminatedByAnyBodyOfAnotherHerd) {
  DinasourGroup* lone = MakeHerd(1, {0, 1, 0}, 1);
  DinasourGroup* other = MakeHerd(2, {200, 1, 0}, 5);
  MemberDinasour* leader = lone->leaderDinasour.Get();

  Contact(leader, Follower(other));

  EXPECT_TRUE(world.log().Contains("Dinasour group fail " + lone->gameObject().name));
  EXPECT_TRUE(world.log().Contains("ReportEnd 1"));
  EXPECT_TRUE(lone->isDead);
  EXPECT_EQ(control->DeadCount(), 1);
  // The loser ends with no bodies and an empty leader reference, so code that runs after an
  // elimination has to check the leader before using it.
  EXPECT_EQ(lone->GetGroupCount(), 0);
  EXPECT_EQ(lone->curMenberCount, 0);
  EXPECT_EQ(lone->leaderDinasour.Get(), nullptr);
  EXPECT_FALSE(leader->gameObject().ActiveSelf());
  // The eliminated leader counts as a won body, 5 + 1 = 6, but joins as an ordinary follower.
  EXPECT_EQ(other->GetGroupCount(), 6);
  EXPECT_FALSE(other->dinasourList.back()->isLeader);
}

TEST_F(ArenaTest, LoneLeaderTouchedFromTheOtherSideIsEliminatedToo) {
  // Made first, the other herd's follower hears of the contact first: it finds the lone leader.
  DinasourGroup* other = MakeHerd(2, {200, 1, 0}, 3);
  DinasourGroup* lone = MakeHerd(1, {0, 1, 0}, 1);
  MemberDinasour* leader = lone->leaderDinasour.Get();

  Contact(Follower(other), leader);

  // The failure line names the leader's object here, whereas it names the herd's object when the
  // lone leader handles the contact itself.
  EXPECT_TRUE(world.log().Contains("Dinasour group fail " + leader->gameObject().name));
  EXPECT_TRUE(world.log().Contains("ReportEnd 1"));
  EXPECT_EQ(lone->GetGroupCount(), 0);
  EXPECT_EQ(other->GetGroupCount(), 4);
}

// Both leaders qualify for elimination when they touch. The first one handled grows to two bodies
// and empties the other herd, so the second notification must find nothing left to do, and a
// single ReportEnd is logged.
TEST_F(ArenaTest, TwoLoneLeadersMeetingLeaveTheFirstHandledHerdStanding) {
  DinasourGroup* first = MakeHerd(1, {0, 1, 0}, 1);
  DinasourGroup* second = MakeHerd(2, {200, 1, 0}, 1);

  Contact(first->leaderDinasour.Get(), second->leaderDinasour.Get());

  EXPECT_EQ(first->GetGroupCount(), 2);
  EXPECT_TRUE(second->isDead);
  EXPECT_FALSE(first->isDead);
  EXPECT_EQ(world.log().Count("ReportEnd"), 1);
}

// A leader that still has a follower cannot be taken, even at 2 against 50, and its touch wins
// nothing either.
TEST_F(ArenaTest, LeaderOfASmallHerdNeitherMovesNorTakesOnContact) {
  DinasourGroup* small = MakeHerd(1, {0, 1, 0}, 2);
  DinasourGroup* large = MakeHerd(2, {200, 1, 0}, 50);

  Contact(small->leaderDinasour.Get(), Follower(large));

  EXPECT_EQ(small->GetGroupCount(), 2);
  EXPECT_EQ(large->GetGroupCount(), 50);
  EXPECT_TRUE(small->leaderDinasour->gameObject().ActiveSelf());
  EXPECT_TRUE(Follower(large)->gameObject().ActiveSelf());
  EXPECT_FALSE(world.log().Contains("ReportEnd"));
}

TEST_F(ArenaTest, ContactsThatAreNotBetweenTwoHerdsAreIgnored) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 3);
  DinasourGroup* rival = MakeHerd(2, {200, 1, 0}, 6);
  engine::GameObject& rock = world.engine().CreateObject("Rock");  // solid, untagged
  // The rock stays inactive until it is placed and sized, so it enters the world complete.
  rock.SetActive(false);
  // The box is 2 units deep and centred 1.5 ahead, so its near face lies 0.5 from the leader's
  // centre and the two touch.
  rock.transform().SetPosition(herd->leaderDinasour->transform().Position() + glm::vec3(0, 0, 1.5f));
  rock.AddComponent<engine::BoxCollider>()->size = {2, 2, 2};
  rock.SetActive(true);

  world.Step(30);                                 // the ground and the rock under and against bodies
  Contact(Follower(herd, 1), Follower(herd, 2));  // same herd

  EXPECT_EQ(herd->GetGroupCount(), 3);
  EXPECT_EQ(rival->GetGroupCount(), 6);
}

// One step's contacts are delivered one after another; a body that an earlier one moved to another
// herd is back in the pool, and its later contacts in that step count for nothing.
TEST_F(ArenaTest, ABodyCapturedEarlierInTheStepTakesNoPartInItsLaterContacts) {
  DinasourGroup* small = MakeHerd(1, {0, 1, 0}, 2);    // its follower enters the world first
  DinasourGroup* large = MakeHerd(2, {200, 1, 0}, 5);  // and touches this herd first
  DinasourGroup* middle = MakeHerd(3, {-200, 1, 0}, 3);
  MemberDinasour* lost = Follower(small);
  // At z = 300 the three followers are far from the rest of their herds, so only they can meet.
  const glm::vec3 spot(0, lost->transform().Position().y, 300);
  lost->transform().SetPosition(spot);
  // The two rivals stand 0.8 to either side of the lost body. Each touches it, while they are 1.6
  // apart from each other.
  Follower(large)->transform().SetPosition(spot + glm::vec3(0.8f, 0, 0));
  Follower(middle)->transform().SetPosition(spot + glm::vec3(-0.8f, 0, 0));

  world.Step();

  EXPECT_EQ(small->GetGroupCount(), 1);
  EXPECT_EQ(small->curMenberCount, 1);
  EXPECT_EQ(large->GetGroupCount(), 6);
  // The middle herd is also larger than the small one's remainder, so handling its contact as well
  // would have raised it to 4 and taken the same body twice.
  EXPECT_EQ(middle->GetGroupCount(), 3);
  EXPECT_EQ(middle->curMenberCount, 3);
  EXPECT_FALSE(world.log().Contains("does not hold"));
}

// Traced by size: the player wins at 8 against 5 and has 9, then loses at 9 against 20 and has 8.
// The big rival, now 21, takes one from the rival's 4 and leaves 3. Only the first contact adds to
// the mission, so its count stays at 1.
TEST_F(ArenaTest, SnatchCountsOnlyBodiesWonByThePlayersHerd) {
  constexpr int kSnatchMission = 3;  // in the shipped mission table
  MissionCheckMgr::Instance()->Init();
  DinasourGroup* player = MakeHerd(0, {0, 1, 0}, 8, true);
  DinasourGroup* rival = MakeHerd(1, {200, 1, 0}, 5);
  DinasourGroup* bigRival = MakeHerd(2, {-200, 1, 0}, 20);

  Contact(Follower(player), Follower(rival));  // the player wins one
  ASSERT_EQ(player->GetGroupCount(), 9);
  EXPECT_EQ(PlayerData::Instance()->GetMissionFinishCount(kSnatchMission), 1);

  Contact(Follower(player), Follower(bigRival));  // the player loses one
  ASSERT_EQ(player->GetGroupCount(), 8);
  Contact(Follower(bigRival), Follower(rival));  // between rivals
  ASSERT_EQ(rival->GetGroupCount(), 3);
  EXPECT_EQ(PlayerData::Instance()->GetMissionFinishCount(kSnatchMission), 1);
}

TEST_F(ArenaTest, RealContactBetweenFollowersMovesTheSmallerHerdsBody) {
  DinasourGroup* small = MakeHerd(1, {0, 1, -100}, 5);
  DinasourGroup* large = MakeHerd(2, {0, 1, 100}, 8);
  MemberDinasour* a = Follower(small);
  MemberDinasour* b = Follower(large);
  a->transform().SetPosition({0.0f, 0.5f, 0.0f});
  b->transform().SetPosition({3.0f, 0.5f, 0.0f});
  world.Step();
  // The bodies are 3 units apart and close at 10 units per second, so even their centres would
  // meet after 0.3 seconds, well within the half second simulated.
  a->GetComponent<engine::RigidBody>()->SetVelocity({5, 0, 0});
  b->GetComponent<engine::RigidBody>()->SetVelocity({-5, 0, 0});

  world.StepSeconds(0.5);

  EXPECT_EQ(small->GetGroupCount(), 4);
  EXPECT_EQ(large->GetGroupCount(), 9);
  EXPECT_FALSE(a->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace arena_test
