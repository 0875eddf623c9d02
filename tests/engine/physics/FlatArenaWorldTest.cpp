// A flat arena on both broadphases: bodies, triggers, rays within a shape's height, overlaps, contact
// order, ray masks and rescaled bodies, through the world's real step and dispatch.
#include "FlatArenaFixture.h"

#include <glm/gtc/quaternion.hpp>

namespace flat_arena_test {
namespace {

// The three bodies get the same velocity change and differ only in place, mass and drag, so a push
// that depended on mass would show as a z speed other than 5 on the heavy one.
TEST_P(FlatArenaWorldTest, VelocityChangeIgnoresMassAndDragKeepsItsShare) {
  GameObject& light = Dino("Light", {0, 0, 0});
  GameObject& heavy = Dino("Heavy", {10, 0, 0});
  GameObject& dragged = Dino("Dragged", {20, 0, 0});
  Body(heavy).SetMass(100.0f);
  Body(dragged).drag = 0.3f;
  Body(dragged).SetMass(1.0f);  // takes up the drag
  for (GameObject* obj : {&light, &heavy, &dragged}) Body(*obj).AddVelocityChange({0, 3, 5});
  world.Step();
  EXPECT_NEAR(Body(light).Velocity().z, 5.0f, 1e-4);
  EXPECT_NEAR(Body(heavy).Velocity().z, 5.0f, 1e-4);
  EXPECT_EQ(Body(light).Velocity().y, 0.0f) << "no vertical motion on a flat arena";
  // With the step above this makes 60 steps of 1/60 s, exactly one second: a body moving at 5 has
  // to stand at z = 5, and the dragged one has felt its drag for t = 1.
  world.Step(59);
  EXPECT_NEAR(light.transform().Position().z, 5.0f, 0.01f);
  EXPECT_NEAR(light.transform().Position().y, 1.0f, 1e-4);
  // (1 - drag)^t of the velocity is left after t seconds.
  EXPECT_NEAR(Body(dragged).Velocity().z, 5.0f * 0.7f, 0.01f);
}

TEST_P(FlatArenaWorldTest, ContactsBeginOncePerPairOnBothSidesInIdOrder) {
  // Q and R enter the world first, so their pair comes first though P and S meet in the same step.
  GameObject& r = Dino("R", {-20, 0, 0});
  Dino("Q", {-17, 0, 0});
  Dino("P", {20, 0, 0});
  GameObject& s = Dino("S", {17, 0, 0});
  Body(r).AddVelocityChange({3, 0, 0});
  Body(s).AddVelocityChange({3, 0, 0});
  // The bodies of a pair stand 3 apart with radii of 0.5, so both gaps of 2 close at speed 3 after
  // about 0.67 s. The rest of the 1.5 s shows that a lasting contact is not reported again.
  world.StepSeconds(1.5);
  EXPECT_EQ(events, (std::vector<std::string>{"collision R<-Q", "collision Q<-R", "collision P<-S", "collision S<-P"}));
}

TEST_P(FlatArenaWorldTest, ContactsThatBeginOutOfIdOrderAndLastBeginOnce) {
  // Each dinosaur runs into its own wall and stays against it; the last made arrives first.
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "D" + std::to_string(i);
    // The wall's face is at x = 0, so D5 starts at -1.9 with 1.4 to go and arrives after 0.7 s,
    // while D0 starts at -3.9 and needs 1.7 s. Neighbours arrive 0.2 s apart, so no two contacts
    // begin in the same step, and the spacing of 4 in z keeps the lanes apart.
    GameObject& dino = Dino(name, {-1.5f - 0.4f * static_cast<float>(6 - i), 0, 4.0f * static_cast<float>(i)});
    Box("W" + std::to_string(i), {0.5f, 1, 4.0f * static_cast<float>(i)}, {1, 2, 2});
    Body(dino).AddVelocityChange({2, 0, 0});
    expected.push_back("collision " + name + "<-W" + std::to_string(i));
  }
  world.StepSeconds(3.0);
  // The list was built in id order, while the contacts begin from D5 down to D0. Ids order
  // contacts within a step, not across steps.
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(events, expected);
}

TEST_P(FlatArenaWorldTest, TriggerReportsBodiesThatPassThroughIt) {
  Zone("Zone", {0, 1, 0}, 2.0f);
  GameObject& dino = Dino("Dino", {6, 0, 0});
  Body(dino).AddVelocityChange({-6, 0, 0});
  // In 1.5 s at speed 6 the body covers 9 units and ends near x = -3, beyond the zone's centre.
  // The exact event list also rules out a second report while it is inside and any collision
  // event.
  world.StepSeconds(1.5);
  EXPECT_EQ(events, (std::vector<std::string>{"trigger Zone<-Dino", "trigger Dino<-Zone"}));
  EXPECT_LT(dino.transform().Position().x, -1.0f) << "a trigger never pushes";
}

TEST_P(FlatArenaWorldTest, RaycastFindsTheClosestSolidColliderOnTheMaskWithinItsHeight) {
  // The depth of 2 puts the near face at z = 9, which is the distance and the hit point expected
  // below.
  GameObject& wall = Box("Wall", {0, 5, 10}, {10, 10, 2});
  Box("Fence", {0, 5, 5}, {10, 10, 0.5f}, engine::Layers::kIgnoreRaycast);
  // Its top is at y = 0.5: a ray at height 1 clears it and one at 0.2 runs into it, so a query
  // that ignored height would fail one of the two.
  Box("Kerb", {0, 0.25f, 3}, {10, 0.5f, 0.5f});
  Zone("Mist", {0, 1, 2}, 0.5f);
  world.Step();

  engine::RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 1, 0}, {0, 0, 1}, 12.0f, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &wall) << "over the kerb, through the mist and the fence";
  EXPECT_NEAR(hit.distance, 9.0f, 0.02f);
  EXPECT_NEAR(hit.point.z, 9.0f, 0.02f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4);
  ASSERT_TRUE(physics().Raycast({0, 0.2f, 0}, {0, 0, 1}, 12.0f, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Kerb");
  // The wall's face at 9 lies beyond a reach of 8.5, so the length has to limit the ray although
  // the direction is right.
  EXPECT_FALSE(physics().Raycast({0, 1, 0}, {0, 0, 1}, 8.5f, hit)) << "out of reach";
  EXPECT_FALSE(physics().Raycast({0, 1, 0}, {0, 0, -1}, 50.0f, hit)) << "nothing behind";
  ASSERT_TRUE(physics().Raycast({0, 3, -20}, {0, -1, 0}, 5.0f, hit)) << "straight down to the ground";
  EXPECT_EQ(hit.collider->gameObject().name, "Ground");
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4);
}

TEST_P(FlatArenaWorldTest, ARayFromInsideABodyPassesOutOfIt) {
  GameObject& self = Dino("Self", {0, 0, 0});
  Box("Rock", {0, 1, 6}, {4, 2, 2});
  world.Step();
  engine::RaycastHit hit;
  // The position is the body's own centre, so the ray starts inside its capsule. The capsule must
  // not count as a hit at distance zero or on the way out; the first hit is the rock's face at z =
  // 5.
  ASSERT_TRUE(physics().Raycast(self.transform().Position(), {0, 0, 1}, 10.0f, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Rock");
  // With the rock on the other side there is nothing left to hit except the body itself, so a hit
  // here could only be the shape the ray began in.
  EXPECT_FALSE(physics().Raycast(self.transform().Position(), {0, 0, -1}, 10.0f, hit));
}

TEST_P(FlatArenaWorldTest, OverlapSphereListsEveryColliderTouchingTheSphere) {
  Dino("Inside", {1, 0, 0});
  Dino("Touching", {10.4f, 0, 0});  // surface 9.9 from the query's centre at the same height
  Dino("Apart", {10.6f, 0, 0});     // 10.1
  // The half-depth of 1 brings its face to z = -9.9, just within the radius of 10 although the
  // centre is outside it.
  Box("Box", {0, 1, -10.9f}, {2, 2, 2});
  Zone("Mist", {0, 1, 3}, 0.5f);
  world.Step();
  // The mist lies well within the sphere but is a trigger, so it is left out. The ground is listed
  // because the sphere reaches down to y = -9.
  EXPECT_EQ(Overlapping({0, 1, 0}, 10.0f), (std::vector<std::string>{"Box", "Ground", "Inside", "Touching"}));
  EXPECT_EQ(Overlapping({0, 30, 0}, 10.0f), (std::vector<std::string>{})) << "high above it all";
  // A rock wider than the bodies: its face is found though its centre stands far from the query.
  Box("Rock", {40, 1, 0}, {12, 2, 12});
  world.Step();
  // The rock's face is at x = 34, so the centre at 33.5 is 0.5 away and within 0.6, while 33.2 is
  // 0.8 away. At height 1 a radius of 0.6 stays above the ground, which keeps it out of both
  // results.
  EXPECT_EQ(Overlapping({33.5f, 1, 5.5f}, 0.6f), (std::vector<std::string>{"Rock"}));
  EXPECT_TRUE(Overlapping({33.2f, 1, 5.5f}, 0.6f).empty());
}

TEST_P(FlatArenaWorldTest, OverlapSphereMeasuresScaledAndTurnedShapes) {
  // Pairs just inside and just outside a 5-unit sphere round (0, 1, 0), one pair per kind of shape.
  struct Case {
    const char* name;
    glm::vec3 at;
    glm::vec3 scale;
    glm::vec3 euler;
    enum { Sphere, Capsule, Box } kind;
    bool inside;
  };
  // The surface distances straddle 5 narrowly: the balls are 4.9 and 5.1 away, the capsules about
  // 4.96 and 5.06. Ignoring scale or rotation, or measuring a capsule as its bounding box, would
  // move a shape to the wrong side.
  const Case cases[] = {
      {"BigBall", {5.9f, 1, 0}, glm::vec3(2), {}, Case::Sphere, true},  // radius 1
      {"BigBallOut", {0, 1, 6.1f}, glm::vec3(2), {}, Case::Sphere, false},
      // Radius 0.25, standing with the top of its axis 0.25 below the query's centre: 5.2 and 5.3 away.
      {"SmallDino", {3.12f, 0.5f, 4.16f}, glm::vec3(0.5f), {}, Case::Capsule, true},
      {"SmallDinoOut", {-3.18f, 0.5f, 4.24f}, glm::vec3(0.5f), {}, Case::Capsule, false},
      // Turned so that a corner points at the query: 4.89 away, and 5.09 for the one further out.
      {"Diamond", {-6.3f, 1, 0}, glm::vec3(1), {0, 45, 0}, Case::Box, true},
      {"DiamondOut", {0, 1, -6.5f}, glm::vec3(1), {0, 45, 0}, Case::Box, false},
  };
  // The sphere reaches down to y = -4, so the ground belongs to the result whatever the cases say.
  std::vector<std::string> expected{"Ground"};
  for (const Case& c : cases) {
    GameObject& obj = Make(c.name, c.at);
    // Scale, rotation and shape fields are all set before the object is switched on at the end of
    // the loop, so the collider enters the world in its final form.
    obj.transform().SetLocalScale(c.scale);
    obj.transform().SetLocalEulerAngles(c.euler);
    if (c.kind == Case::Sphere) obj.AddComponent<engine::SphereCollider>()->radius = 0.5f;
    if (c.kind == Case::Box) obj.AddComponent<engine::BoxCollider>()->size = glm::vec3(2);
    if (c.kind == Case::Capsule) {
      auto* shape = obj.AddComponent<engine::CapsuleCollider>();
      shape->radius = 0.5f;
      shape->height = 2.0f;
    }
    obj.SetActive(true);
    if (c.inside) expected.push_back(c.name);
  }
  std::sort(expected.begin(), expected.end());
  world.Step();
  EXPECT_EQ(Overlapping({0, 1, 0}, 5.0f), expected);
}

TEST_P(FlatArenaWorldTest, StretchedRoundShapesAreMeasuredAsBodiesMeetThemTheSameWayRound) {
  // Bullet gives a ball, and an upright capsule, the radius of its x scale alone, for its contacts and its
  // bounds; a query measuring by the largest scale across would find them round a corner of those bounds
  // but not straight on.
  GameObject& ball = Make("TallBall", {0, 5, 0});
  ball.transform().SetLocalScale({1, 3, 1});
  ball.AddComponent<engine::SphereCollider>()->radius = 0.5f;
  ball.SetActive(true);
  GameObject& capsule = Make("WideCapsule", {20, 5, 0});
  capsule.transform().SetLocalScale({1, 1, 2});
  auto* shape = capsule.AddComponent<engine::CapsuleCollider>();
  shape->radius = 0.5f;
  shape->height = 2.0f;
  capsule.SetActive(true);
  world.Step();
  struct Probe {
    glm::vec2 offset;  // in x and z from the shape's centre, at its height
    bool meets;        // a sphere of radius 1 there meets the shape within 1.5 of its centre line
  };
  // Both shapes have a radius of 0.5, so a probe meets them within 1.5: 1.45 and the diagonal (1,
  // 1) at 1.41 do, 1.55 and (1.1, 1.1) at 1.56 do not. The last one is the telling case. With the
  // capsule's z scale of 2 its radius would count as 1 and its reach as 2, and the diagonal probe,
  // still overlapping the bounds, would be found by mistake.
  const Probe probes[] = {{{1.45f, 0}, true}, {{1.55f, 0}, false}, {{1.0f, 1.0f}, true}, {{1.1f, 1.1f}, false}};
  for (GameObject* obj : {&ball, &capsule}) {
    for (const Probe& p : probes) {
      const glm::vec3 at = obj->transform().Position() + glm::vec3(p.offset.x, 0, p.offset.y);
      EXPECT_EQ(Overlapping(at, 1.0f), p.meets ? std::vector<std::string>{obj->name} : std::vector<std::string>{})
          << obj->name << " " << p.offset.x << ", " << p.offset.y;
    }
  }
}

TEST_P(FlatArenaWorldTest, ForEachOverlapMeetsWhatOverlapSphereListsInItsOrderAndStopsWhenTold) {
  for (int i = 0; i < 12; ++i) {
    // About 30 degrees per body, with the distance growing from 1 to 12, lays the bodies out in a
    // spiral. All twelve fall within the query's radius of 20, and with the ground that makes 13.
    const float angle = 0.5236f * static_cast<float>(i);
    Dino("D" + std::to_string(i), {(1.0f + i) * std::sin(angle), 0, (1.0f + i) * std::cos(angle)});
  }
  world.Step();
  std::vector<engine::Collider*> listed;
  physics().OverlapSphere({0, 1, 0}, 20.0f, listed);
  ASSERT_EQ(listed.size(), 13u);
  std::vector<engine::Collider*> met;
  physics().ForEachOverlap({0, 1, 0}, 20.0f, [&met](engine::Collider& c) {
    met.push_back(&c);
    // Returning false ends the query. The fourth collider is recorded before the answer turns
    // false, so exactly four are met.
    return met.size() < 4;
  });
  EXPECT_EQ(met, std::vector<engine::Collider*>(listed.begin(), listed.begin() + 4));

  // What a visitor passes by is never handed to it.
  struct OddOnesOut : engine::OverlapVisitor {
    // The digits' character codes have the same parity as the digits, so this passes by D1, D3,
    // D5, D7 and D9. D10 and D11 are three characters long and are visited despite the 1 in second
    // place.
    bool Skip(engine::Collider& c) override { return c.gameObject().name.size() == 2 && c.gameObject().name[1] % 2; }
    bool Visit(engine::Collider& c) override {
      names.push_back(c.gameObject().name);
      return true;
    }
    std::vector<std::string> names;
  } visitor;
  physics().ForEachOverlap({0, 1, 0}, 20.0f, visitor);
  std::sort(visitor.names.begin(), visitor.names.end());
  EXPECT_EQ(visitor.names, (std::vector<std::string>{"D0", "D10", "D11", "D2", "D4", "D6", "D8", "Ground"}));
}

TEST_P(FlatArenaWorldTest, WhatATaggedVisitorHasVisitedIsPassedByUntilItTakesANewTag) {
  for (int i = 0; i < 3; ++i) Dino("D" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}, kHerdLayer);
  world.Step();
  struct Counter : engine::OverlapVisitor {
    bool Visit(engine::Collider&) override {
      ++visits;
      return true;
    }
    int visits = 0;
  } counter;
  const auto visitsOfAQuery = [&] {
    counter.visits = 0;
    // The mask admits the herd's layer alone, which keeps the ground out of the count. All three
    // bodies lie within 2 units of the centre in x, so a full query makes three visits.
    physics().ForEachOverlap({2, 1, 0}, 5.0f, counter, 1u << kHerdLayer);
    return counter.visits;
  };
  EXPECT_EQ(visitsOfAQuery(), 3) << "untagged";
  EXPECT_EQ(visitsOfAQuery(), 3);
  // From here on the visitor carries a tag. The first query under it still meets all three,
  // because nothing has been visited with this tag yet.
  counter.visitTag = physics().NewVisitTag();
  EXPECT_EQ(visitsOfAQuery(), 3);
  // The grid keeps the tags; without it the visitor's own Skip has to pass them by.
  const int again = GetParam() == engine::Broadphase::SweepAndPrune ? 0 : 3;
  EXPECT_EQ(visitsOfAQuery(), again);
  // A fresh tag matches no earlier visit, so the same visitor meets everything again without any
  // marks having to be cleared.
  counter.visitTag = physics().NewVisitTag();
  EXPECT_EQ(visitsOfAQuery(), 3) << "a new tag";
}

// Rival herds react to the first body their look-round meets; nearest first, they hunted the player.
TEST_P(FlatArenaWorldTest, OnSweepAndPruneASphereQueryMeetsItsEdgeBeforeItsMiddle) {
  if (GetParam() != engine::Broadphase::SweepAndPrune) GTEST_SKIP() << "the tree keeps an order of its own";
  // The direction (0.6, 0.8) has length 1, so d is the distance from the query's centre. The
  // bodies are made in the order 2, 17, 9, so neither creation order nor its reverse could give
  // the expected result.
  for (float d : {2.0f, 17.0f, 9.0f}) Dino("At" + std::to_string(static_cast<int>(d)), {d * 0.6f, 0, d * 0.8f});
  world.Step();
  std::vector<std::string> met;
  physics().ForEachOverlap({0, 1, 0}, 20.0f, [&met](engine::Collider& c) {
    met.push_back(c.gameObject().name);
    return true;
  });
  EXPECT_EQ(met, (std::vector<std::string>{"At17", "At9", "At2", "Ground"}));
}

TEST_P(FlatArenaWorldTest, QueriesFollowBodiesAcrossTheArenaAndPastItsBounds) {
  // The settings bound the world at 100 units; sweep-and-prune holds what strays beyond at the edge.
  GameObject& walker = Dino("Walker", {60, 0, 0});
  GameObject& stray = Dino("Stray", {150, 0, 40});
  Box("Wall", {0, 1, -90}, {180, 2, 2});
  Body(walker).AddVelocityChange({0, 0, 10});
  world.StepSeconds(3.0);
  const float z = walker.transform().Position().z;
  // Three seconds at 10 bring the walker to about z = 30. The queries below use its measured z,
  // and the assertion makes sure it is far enough from its start for the two spheres not to share
  // it.
  ASSERT_GT(z, 29.0f);
  // Spheres of 0.9 at body height stay clear of the ground.
  EXPECT_EQ(Overlapping({60, 1, z}, 0.9f), (std::vector<std::string>{"Walker"}));
  EXPECT_TRUE(Overlapping({60, 1, 0}, 0.9f).empty()) << "nothing left where it started";
  EXPECT_EQ(Overlapping({150, 1, 40}, 0.9f), (std::vector<std::string>{"Stray"}));
  engine::RaycastHit hit;
  // The whole ray, from x = 140 to 160, lies beyond the world's bound, so the stray is found only
  // if clamping it to the edge does not hide it from rays out there.
  ASSERT_TRUE(physics().Raycast({140, 1, 40}, {1, 0, 0}, 20.0f, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &stray);
  EXPECT_EQ(Overlapping({85, 1, -90}, 0.9f), (std::vector<std::string>{"Wall"}))
      << "far from the middle of a long wall";
  // The wall spans x from -90 to 90, so both this ray and the sphere above test it 85 units from
  // its centre, where a lookup by centre alone would miss it.
  ASSERT_TRUE(physics().Raycast({-85, 1, -80}, {0, 0, -1}, 20.0f, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Wall");
}

TEST_P(FlatArenaWorldTest, BodiesLeaveAndComeBackAtRestWhereTheGameMovedThem) {
  GameObject& dino = Dino("Dino", {0, 0, 0});
  Body(dino).AddVelocityChange({1, 0, 0});
  world.Step();
  // Switching off takes the body out at once: the count and the query are checked with no step in
  // between.
  dino.SetActive(false);
  EXPECT_EQ(physics().BodyCount(), 0);
  EXPECT_EQ(Overlapping({0, 1, 0}, 3.0f), (std::vector<std::string>{"Ground"}));

  dino.transform().SetPosition({20, 0, 0});
  dino.SetActive(true);
  world.Step();
  EXPECT_NEAR(dino.transform().Position().x, 20.0f, 1e-4) << "placed where the game put it";
  EXPECT_NEAR(Body(dino).Velocity().x, 0.0f, 1e-5);

  Body(dino).AddVelocityChange({2, 0, 0});
  world.Step();
  // Moving the transform of a body in play keeps its velocity, unlike switching it off and on
  // above. One step at speed 2 then adds 2/60, about 0.033, to the new x, and the height of 5 is
  // brought back to 1.
  dino.transform().SetPosition({-20, 5, 3});
  world.Step();
  EXPECT_NEAR(dino.transform().Position().x, -20.0f + 2.0f / 60.0f, 1e-4) << "jumped there, still moving";
  EXPECT_NEAR(dino.transform().Position().y, 1.0f, 1e-4);
  EXPECT_EQ(Overlapping({-20, 1, 3}, 0.6f), (std::vector<std::string>{"Dino"}));
}

TEST_P(FlatArenaWorldTest, ABodyAddedToAStandingColliderTakesItOver) {
  GameObject& obj = Make("Crate", {0, 1, 0});
  obj.AddComponent<engine::BoxCollider>()->size = glm::vec3(1);
  obj.SetActive(true);
  world.Step();
  // The collider already stands in the world as a static when the body arrives, so it has to
  // change over to the body rather than be entered a second time.
  obj.AddComponent<engine::RigidBody>();
  Body(obj).AddVelocityChange({5, 0, 0});
  world.StepSeconds(1.0);
  EXPECT_NEAR(obj.transform().Position().x, 5.0f, 0.1f);
  // The crate spanned heights 0.5 to 1.5 at its old place, so this sphere would touch a static
  // left there, while its lowest point at 0.2 clears the ground.
  EXPECT_TRUE(Overlapping({0, 0.5f, 0}, 0.3f).empty()) << "no static copy left behind";
}

TEST_P(FlatArenaWorldTest, ABodyLeftStandingStillAnswersAVelocityChange) {
  GameObject& dino = Dino("Dino", {0, 0, 0});
  world.StepSeconds(3.0);  // past Bullet's time for putting resting bodies to sleep
  Body(dino).AddVelocityChange({3, 0, 0});
  world.StepSeconds(1.0);
  EXPECT_NEAR(dino.transform().Position().x, 3.0f, 0.05f);
}

TEST_P(FlatArenaWorldTest, ADestroyedColliderLeavesTheQueries) {
  GameObject& rock = Box("Rock", {0, 1, 0}, {2, 2, 2});
  GameObject& dino = Dino("Dino", {10, 0, 0});
  world.Step();
  world.engine().Destroy(rock);
  world.engine().Destroy(dino);
  world.Step();
  EXPECT_TRUE(Overlapping({0, 1.5f, 0}, 0.5f).empty());
  EXPECT_TRUE(Overlapping({10, 1.5f, 0}, 0.5f).empty());
  engine::RaycastHit hit;
  // The ray runs from x = -5 to 15 at height 1.5 and crosses both old places, so a leftover of
  // either the static or the body would stop it.
  EXPECT_FALSE(physics().Raycast({-5, 1.5f, 0}, {1, 0, 0}, 20.0f, hit));
}

TEST_P(FlatArenaWorldTest, AStaticTheGameMovesIsMetWhereItNowStands) {
  GameObject& rock = Box("Rock", {0, 1, 0}, {2, 2, 2});
  world.Step();
  rock.transform().SetPosition({10, 1, 0});
  world.Step();
  EXPECT_EQ(Overlapping({10, 1.5f, 0}, 0.5f), (std::vector<std::string>{"Rock"}));
  EXPECT_TRUE(Overlapping({0, 1.5f, 0}, 0.5f).empty());
  GameObject& dino = Dino("Dino", {14, 0, 0});
  Body(dino).AddVelocityChange({-4, 0, 0});
  // Unhindered, the body would travel 6 units to x = 8. The moved rock reaches to x = 11, so with
  // a radius of 0.5 the body is held near 11.5.
  world.StepSeconds(1.5);
  EXPECT_GT(dino.transform().Position().x, 11.0f) << "passed through the rock's new place";
}

TEST_P(FlatArenaWorldTest, ABodyFreeToTurnIsTurnedByAnOffCentreHit) {
  GameObject& plank = Make("Plank", {0, 0, 0});
  plank.AddComponent<engine::BoxCollider>()->size = {1, 1, 4};
  plank.AddComponent<engine::RigidBody>()->freezeRotation = false;
  plank.SetActive(true);
  // The post covers z from 1 to 2, so it catches the plank near one end, about 1.5 from its
  // centre. The gap of 2 closes after about 0.67 s, which leaves over a second for the turn to
  // build up.
  Box("Post", {3, 1, 1.5f}, {1, 2, 1});
  world.Step();
  Body(plank).AddVelocityChange({3, 0, 0});
  world.StepSeconds(2.0);
  EXPECT_GT(glm::angle(plank.transform().Rotation()), 0.2f) << "the end that met the post stayed behind";
}

TEST_P(FlatArenaWorldTest, ABodysFrictionDecidesHowFarItSlidesAlongAWallItRunsInto) {
  Box("Wall", {0.5f, 1, 0}, {1, 2, 40});
  struct Case {
    float friction;
    float minZ, maxZ;  // after 2 s; it meets the wall at z = 0.5 and would slide on to z = 4
  };
  // Without friction the speed of 2 along the wall lasts the full 2 s and ends near z = 4. With
  // friction 2 the body has to lose it before z = 2, so the two ranges cannot overlap.
  const Case cases[] = {{0.0f, 3.5f, 4.5f}, {2.0f, 0.0f, 2.0f}};
  for (const Case& c : cases) {
    GameObject& dino = Make("Dino", {-1.5f, 0, 0});
    auto* shape = dino.AddComponent<engine::CapsuleCollider>();
    shape->radius = 0.5f;
    shape->height = 2.0f;
    dino.AddComponent<engine::RigidBody>()->friction = c.friction;
    dino.SetActive(true);
    Body(dino).AddVelocityChange({2, 0, 2});
    world.StepSeconds(2.0);
    const float z = dino.transform().Position().z;
    EXPECT_TRUE(z >= c.minZ && z <= c.maxZ) << "friction " << c.friction << ": slid to " << z;
    // The body is removed and a step run before the next case, which starts from the same spot and
    // must not meet the last body.
    world.engine().Destroy(dino);
    world.Step();
  }
}

TEST_P(FlatArenaWorldTest, AScaledBodyTakesItsScaledFootprint) {
  GameObject& big = Dino("Big", {0, 0, 0});
  world.Step();
  big.transform().SetLocalScale(glm::vec3(4.0f));
  world.Step();
  EXPECT_NEAR(big.transform().Position().x, 0.0f, 1e-4);
  engine::RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({-10, 1, 0}, {1, 0, 0}, 20.0f, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Big");
  // A scale of 4 turns the radius of 0.5 into 2, so the ray from x = -10 meets the surface at x =
  // -2, 8 units on. At the old size it would be 9.5.
  EXPECT_NEAR(hit.distance, 8.0f, 0.02f);
  GameObject& small = Dino("Small", {6, 0, 0});
  Body(small).AddVelocityChange({-3, 0, 0});
  world.StepSeconds(1.0);
  EXPECT_GT(small.transform().Position().x, 2.0f) << "stopped by the big footprint";
}

// Every test above is instantiated once for each broadphase, so an expectation that holds for only
// one of them has to branch on GetParam() or skip.
INSTANTIATE_TEST_SUITE_P(Broadphases, FlatArenaWorldTest,
                         ::testing::Values(engine::Broadphase::DynamicTree, engine::Broadphase::SweepAndPrune),
                         BroadphaseName);

}  // namespace
}  // namespace flat_arena_test
