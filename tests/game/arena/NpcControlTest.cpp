/*
 * Checks how a rival herd chooses its heading from what stands around its leader. StartChangeDir
 * takes a decision at once and repeats it at intervals; the decision looks round for bodies of
 * other herds and wanderers, and the result goes to the control's moveDirection and on to its
 * herd. A smaller herd or a wanderer is chased, an equal or larger herd is fled, and with nobody
 * near the heading turns by a random angle. Herd sizes are written straight into curMenberCount,
 * so a size can be tested without spawning that many bodies.
 */
#include <cmath>
#include <vector>

#include "SteeringFixture.h"
#include "arena/Heading.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using arena_test::ExpectNear;
using arena_test::HeadingDegrees;

class NpcControlTest : public arena_test::SteeringFixture {
 protected:
  /// A body of no herd, standing still: what the look-round lists as a wandering dinosaur.
  DinasourBase& MakeWanderer(glm::vec3 at) {
    engine::GameObject& obj = world.engine().CreateObject("Wanderer");
    // Kept inactive until tag, place, collider and type are in place, so the body is never active
    // half set up.
    obj.SetActive(false);
    obj.tag = "Dinasour";
    obj.transform().SetPosition(at);
    obj.AddComponent<engine::SphereCollider>();
    auto* body = obj.AddComponent<DinasourBase>();
    body->dinasourType = DinasourType::WanderDinasour;
    obj.SetActive(true);
    return *body;
  }

  // A unit vector that keeps the height difference; the two bodies must not share a position,
  // since a zero offset has no direction.
  glm::vec3 Between(const DinasourBase& from, const DinasourBase& to) const {
    return glm::normalize(to.transform().Position() - from.transform().Position());
  }
};

TEST_F(NpcControlTest, ChasesASmallerHerdAndFleesAnEqualOrLargerOne) {
  struct Case {
    int otherSize;
    bool chase;
  };
  // Against the rival's 20, a herd of 15 is chased and one of 25 fled; the 20 pins the tie, which
  // counts as fleeing.
  for (const Case c : {Case{15, true}, Case{25, false}, Case{20, false}}) {
    SCOPED_TRACE("other herd of size " + std::to_string(c.otherSize));
    NpcControl& rival = MakeRival(1, {0, 1, 0}, 0);
    DinasourGroup& other = MakeHerd(0, {30, 6, 40}, 0);  // the player's herd: a leader only
    other.Init();
    world.Step();
    // The decision compares these counts, not the bodies present: both herds consist of a leader
    // alone here.
    rival.dinasourGrup->curMenberCount = 20;
    other.curMenberCount = c.otherSize;

    rival.StartChangeDir();  // the first decision is taken at once
    const glm::vec3 toward = Between(*rival.dinasourGrup->leaderDinasour.Get(), *other.leaderDinasour.Get());
    ExpectNear(rival.moveDirection, c.chase ? toward : -toward);
    ExpectNear(rival.dinasourGrup->moveDirection, rival.moveDirection);
    // The leaders differ by about 5 units in height over a distance of about 50, so y is near 0.1,
    // well clear of the limit.
    EXPECT_GT(std::abs(rival.moveDirection.y), 0.01f);  // not flattened: the other leader stands higher

    // Both herds are removed before the next case builds new ones at the same places; leftovers
    // would turn up in its look-round.
    world.engine().DestroyImmediate(rival.gameObject());
    world.engine().DestroyImmediate(other.gameObject());
  }
}

TEST_F(NpcControlTest, ReactsToTheFirstListedBodyWhateverItsDistanceAndSkipsItsOwnHerd) {
  NpcControl& rival = MakeRival(1, {0, 1, 0}, 6);  // own followers lie within the look-round
  DinasourGroup& big = MakeHerd(2, {0, 1, 0}, 0);
  big.Init();
  DinasourBase& wanderer = MakeWanderer({0, 1, 0});
  // With 7 against 50 the big herd is fled while the wanderer is chased, so the sign of the
  // heading tells which body was chosen.
  rival.dinasourGrup->curMenberCount = 7;
  big.curMenberCount = 50;

  // Wanderer and big herd on opposite sides, one near and one far, round the compass.
  struct Layout {
    glm::vec3 wandererAt;
    glm::vec3 bigLeaderAt;
  };
  std::vector<Layout> layouts;
  for (int i = 0; i < 16; ++i) {
    const glm::vec3 dir = heading::TurnedForward(22.5f * static_cast<float>(i));
    // Even layouts put the wanderer at 90 units and the big leader at 25, odd ones the reverse;
    // both distances lie within the look-round radius of 100.
    const float wandererDistance = i % 2 == 0 ? 90.0f : 25.0f;
    const float bigDistance = i % 2 == 0 ? 25.0f : 90.0f;
    layouts.push_back({glm::vec3(0, 1, 0) + dir * wandererDistance, glm::vec3(0, 1, 0) - dir * bigDistance});
  }
  std::vector<engine::Collider*> listed;
  bool farFirstSeen = false;
  for (const Layout& l : layouts) {
    // The wanderer is moved first because MoveLeader ends with a world step, which brings both new
    // positions into the physics query.
    wanderer.transform().SetPosition(l.wandererAt);
    MoveLeader(big, l.bigLeaderAt);
    const glm::vec3 own = rival.dinasourGrup->leaderDinasour->transform().Position();
    // Repeats the look-round's query to learn the order in which the bodies are listed, then takes
    // the first of the two candidates as the expected choice.
    engine::Physics(rival).OverlapSphere(own, 100.0f, listed);
    const DinasourBase* first = nullptr;
    for (engine::Collider* collider : listed) {
      if (collider->gameObject().GetComponent<DinasourBase>() == &wanderer) first = &wanderer;
      if (collider->gameObject().GetComponent<DinasourBase>() == big.leaderDinasour.Get())
        first = big.leaderDinasour.Get();
      if (first) break;
    }
    ASSERT_NE(first, nullptr);
    const DinasourBase* other =
        first == &wanderer ? static_cast<const DinasourBase*>(big.leaderDinasour.Get()) : &wanderer;
    const auto distance = [&](const DinasourBase* b) { return glm::length(b->transform().Position() - own); };
    // Remembers whether any layout listed the farther body first. Without one, a rule that picks
    // the nearest body would pass as well.
    farFirstSeen = farFirstSeen || distance(first) > distance(other);

    EXPECT_EQ(rival.CheckRangeDinasour(), first);
    rival.StartChangeDir();
    rival.StopChangeDir();
    const glm::vec3 toward = Between(*rival.dinasourGrup->leaderDinasour.Get(), *first);
    ExpectNear(rival.moveDirection, first == &wanderer ? toward : -toward);
  }
  EXPECT_TRUE(farFirstSeen) << "no layout listed the farther body first; the distance rule went untested";
}

TEST_F(NpcControlTest, AloneItTurnsByAWholeRandomAngleEveryIntervalUntilStopped) {
  NpcControl& rival = MakeRival(1, {0, 1, 0}, 5);
  world.Step();
  EXPECT_EQ(rival.CheckRangeDinasour(), nullptr);

  rival.StartChangeDir();
  // Holds the immediate decision and six timed ones, seven headings in all, compared with the
  // starting heading of +z.
  std::vector<glm::vec3> headings{rival.moveDirection};
  for (int decision = 0; decision < 6; ++decision) {
    world.StepSeconds(rival.intervalTime);
    headings.push_back(rival.moveDirection);
  }
  glm::vec3 previous(0, 0, 1);
  for (const glm::vec3& h : headings) {
    EXPECT_NEAR(glm::length(h), 1.0f, 1e-4f);
    EXPECT_NEAR(h.y, 0.0f, 1e-6f);
    const float turn = HeadingDegrees(h) - HeadingDegrees(previous);
    // Brings the difference into -180 to 180, so a turn across the back reads correctly: from 170
    // to -170 degrees is -340, which becomes 20.
    const float wrapped = std::remainder(turn, 360.0f);
    EXPECT_NEAR(wrapped, std::round(wrapped), 1e-2f);
    EXPECT_NE(h, previous);
    previous = h;
  }

  rival.StopChangeDir();
  const glm::vec3 last = rival.moveDirection;
  // Three intervals would bring three more decisions if the routine were still running.
  world.StepSeconds(3 * rival.intervalTime);
  EXPECT_EQ(rival.moveDirection, last);
  EXPECT_EQ(rival.dinasourGrup->moveDirection, last);
}

}  // namespace
