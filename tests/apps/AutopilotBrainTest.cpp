/*
 * Checks the autopilot's choice of heading from hand-made situations: what it steers towards or
 * away from, that it turns at the edge, and that equal seeds give equal choices.
 */
#include <gtest/gtest.h>

#include "dinoherd/AutopilotBrain.h"

namespace {

using dinoherd::AutopilotBrain;
using dinoherd::AutopilotStyle;
using dinoherd::SeenBody;
using dinoherd::Situation;
using Kind = SeenBody::Kind;

// Wobble is set to zero so that a heading can be compared with a fixed direction.
AutopilotStyle Steady() {
  AutopilotStyle style;
  style.wobbleDegrees = 0.0f;
  return style;
}

TEST(AutopilotBrain, HeadsForFoodAndAwayFromDanger) {
  struct Case {
    const char* what;
    std::vector<SeenBody> seen;
    int ownBodies;
    glm::vec3 expected;
  };
  // The last number of a seen body is its herd's size, weighed against ownBodies: 3 against 5 is
  // food, 9 against 5 is danger.
  const std::vector<Case> cases = {
      {"wanderer to the east", {{Kind::Wanderer, {30, 0, 0}, 0}}, 5, {1, 0, 0}},
      {"smaller herd to the north", {{Kind::HerdMember, {0, 0, 40}, 3}}, 5, {0, 0, 1}},
      {"larger herd close to the west", {{Kind::HerdMember, {-20, 0, 0}, 9}}, 5, {1, 0, 0}},
      {"equal herd counts as danger", {{Kind::HerdLeader, {0, 0, -20}, 5}}, 5, {0, 0, 1}},
      {"lone leader is food even for a lone leader", {{Kind::HerdLeader, {0, 0, 30}, 1}}, 1, {0, 0, 1}},
      {"nearer of two wanderers", {{Kind::Wanderer, {0, 0, 60}, 0}, {Kind::Wanderer, {-20, 0, 0}, 0}}, 2, {-1, 0, 0}},
  };
  const AutopilotBrain brain(Steady());
  engine::Random random(3);
  for (const auto& c : cases) {
    Situation s;
    s.ownBodies = c.ownBodies;
    s.seen = c.seen;
    const glm::vec3 heading = brain.ChooseHeading(s, random);
    // A dot product above 0.95 allows about 18 degrees either side of the expected direction.
    EXPECT_GT(glm::dot(heading, c.expected), 0.95f) << c.what;
    EXPECT_NEAR(heading.y, 0.0f, 1e-6f) << c.what;
  }
}

TEST(AutopilotBrain, TurnsBackFromTheWall) {
  const AutopilotBrain brain(Steady());
  engine::Random random(3);
  Situation s;
  s.leaderPosition = {240, 0, 0};
  s.heading = {1, 0, 0};
  EXPECT_LT(brain.ChooseHeading(s, random).x, 0.0f);
}

TEST(AutopilotBrain, SameSeedSameChoices) {
  const AutopilotBrain brain;
  Situation s;
  s.seen = {{Kind::Wanderer, {10, 0, 10}, 0}};
  engine::Random a(11);
  engine::Random b(11);
  // Both generators are drawn on in step, so each of the 20 pairs must match exactly.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(brain.ChooseHeading(s, a), brain.ChooseHeading(s, b));
}

}  // namespace
