// Bodies, triggers and statics switched off and on again on both broadphases: off, nothing meets them
// and no query finds them; back on, they meet whatever they overlap, wherever they are, on the layer
// they then have for queries; destroyed or reconfigured while off, they leave for good.
#include "FlatArenaFixture.h"

namespace flat_arena_test {
namespace {

class SwitchedOffTest : public FlatArenaWorldTest {
 protected:
  float Gap(GameObject& a, GameObject& b) { return glm::distance(a.transform().Position(), b.transform().Position()); }
  bool RayHitsSomething(glm::vec3 from, glm::vec3 direction, float length) {
    engine::RaycastHit hit;
    return physics().Raycast(from, direction, length, hit);
  }
};

TEST_P(SwitchedOffTest, WhatIsSwitchedOffIsMetByNothingAndFoundByNoQuery) {
  // One lane each: a body, a trigger and a wall, with a body walking through each one's place.
  std::vector<GameObject*> parked = {&Dino("Body", {0, 0, 0}), &Zone("Zone", {0, 1, 10}, 1.0f),
                                     &Box("Wall", {0, 1, 20}, {1, 2, 4})};
  std::vector<GameObject*> walkers = {&Dino("W0", {-5, 0, 0}), &Dino("W1", {-5, 0, 10}), &Dino("W2", {-5, 0, 20})};
  world.Step();
  for (GameObject* obj : parked) obj->SetActive(false);
  for (GameObject* walker : walkers) Body(*walker).AddVelocityChange({5, 0, 0});
  world.StepSeconds(2.0);

  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_EQ(physics().BodyCount(), 3);
  for (size_t lane = 0; lane < parked.size(); ++lane) {
    SCOPED_TRACE(parked[lane]->name);
    const float z = 10.0f * static_cast<float>(lane);
    EXPECT_NEAR(walkers[lane]->transform().Position().x, 5.0f, 0.05f) << "walked through without slowing";
    EXPECT_EQ(Overlapping({0, 1, z}, 1.5f), (std::vector<std::string>{"Ground"}));
    EXPECT_FALSE(RayHitsSomething({-3, 1, z}, {1, 0, 0}, 6.0f));
  }
  EXPECT_LT(glm::distance(parked[0]->transform().Position(), glm::vec3(0, 1, 0)), 1e-4f) << "it stays where it was";
}

TEST_P(SwitchedOffTest, SwitchedBackOnWhereItStoodItMeetsWhatItOverlaps) {
  // Overlapping pairs whose objects are off before any step, or all the while their neighbour is on:
  // nothing crosses when they come back where they stood, and still they must meet.
  GameObject& a = Dino("A", {0, 0, 0});
  GameObject& b = Dino("B", {0.4f, 0, 0});
  GameObject& zone = Zone("Zone", {0, 1, 10}, 2.0f);
  GameObject& inZone = Dino("InZone", {0, 0, 10});
  GameObject& stayer = Dino("Stayer", {0, 0, 20});
  GameObject& returner = Dino("Returner", {0.4f, 0, 20});
  for (GameObject* obj : {&a, &b, &zone, &inZone, &returner}) obj->SetActive(false);
  world.Step(3);
  EXPECT_TRUE(events.empty());

  for (GameObject* obj : {&a, &b, &zone, &inZone, &returner}) obj->SetActive(true);
  world.Step();
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events,
            (std::vector<std::string>{"collision A<-B", "collision B<-A", "collision Returner<-Stayer",
                                      "collision Stayer<-Returner", "trigger InZone<-Zone", "trigger Zone<-InZone"}));
  world.StepSeconds(1.0);
  EXPECT_GT(Gap(a, b), 0.98f) << "pushed apart";
  EXPECT_GT(Gap(stayer, returner), 0.98f);
}

TEST_P(SwitchedOffTest, MovedWhileOffItMeetsWhatIsAtItsNewPlace) {
  GameObject& mover = Dino("Mover", {0, 0, 0});
  Dino("OldNeighbour", {0.95f, 0, 0});
  Dino("NewNeighbour", {30.4f, 0, 0});
  world.Step();
  events.clear();
  // Off, moved and on again within one frame, as a pooled body is taken back by another herd.
  mover.SetActive(false);
  mover.transform().SetPosition({30, 0, 0});
  mover.SetActive(true);
  world.Step();
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"collision Mover<-NewNeighbour", "collision NewNeighbour<-Mover"}));
  EXPECT_TRUE(Overlapping({0, 1, 0}, 0.3f).empty()) << "nothing left at its old place";
}

TEST_P(SwitchedOffTest, SwitchedOnItAnswersQueriesForTheLayerItHasThen) {
  GameObject& ghost = Dino("Ghost", {4, 0, 0}, kGhostLayer);
  ghost.SetActive(false);
  world.Step();
  ghost.layer = kHerdLayer;
  ghost.SetActive(true);
  world.Step();
  std::vector<engine::Collider*> found;
  physics().OverlapSphere({4, 1, 0}, 0.6f, found, 1u << kHerdLayer);
  EXPECT_EQ(found.size(), 1u);
  physics().OverlapSphere({4, 1, 0}, 0.6f, found, 1u << kGhostLayer);
  EXPECT_TRUE(found.empty());
}

TEST_P(SwitchedOffTest, DestroyedOrReconfiguredWhileOffItLeavesForGood) {
  GameObject& gone = Dino("Gone", {0, 0, 0});
  GameObject& goneZone = Zone("GoneZone", {0, 1, 10}, 1.0f);
  GameObject& kept = Dino("Kept", {0, 0, 20});
  std::vector<GameObject*> walkers = {&Dino("W0", {-5, 0, 0}), &Dino("W1", {-5, 0, 10}), &Dino("W2", {-5, 0, 20})};
  world.Step();
  for (GameObject* obj : {&gone, &goneZone, &kept}) obj->SetActive(false);
  world.engine().Destroy(gone);
  world.engine().Destroy(goneZone);
  world.Step();
  physics().Configure(test::FlatArenaSettings(GetParam()));
  kept.SetActive(true);
  Body(kept).AddVelocityChange({0, 0, 3});
  for (GameObject* walker : walkers) Body(*walker).AddVelocityChange({5, 0, 0});
  world.StepSeconds(2.0);

  EXPECT_EQ(physics().BodyCount(), 4);
  for (GameObject* walker : walkers) EXPECT_NEAR(walker->transform().Position().x, 5.0f, 0.05f) << walker->name;
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_NEAR(kept.transform().Position().z, 26.0f, 0.05f) << "back in the new world, it moves again";
  EXPECT_EQ(Overlapping({0, 1, 26}, 0.6f), (std::vector<std::string>{"Kept"}));
}

TEST_P(SwitchedOffTest, MovedWhileOffAStaticIsFoundAtItsNewPlaceAsSoonAsItIsBack) {
  GameObject& rock = Box("Rock", {0, 1, 0}, {2, 2, 2});
  world.Step();
  rock.SetActive(false);
  rock.transform().SetPosition({30, 1, 0});
  rock.SetActive(true);
  EXPECT_EQ(Overlapping({30, 1.5f, 0}, 0.5f), (std::vector<std::string>{"Rock"})) << "before any step";
  EXPECT_TRUE(Overlapping({0, 1.5f, 0}, 0.5f).empty());
}

TEST_P(SwitchedOffTest, MadeATriggerWhileOffItIsOneWhenBackOn) {
  GameObject& zone = Make("Zone", {0, 1, 0});
  zone.AddComponent<engine::SphereCollider>()->radius = 2.0f;
  zone.AddComponent<ContactLog>();
  zone.SetActive(true);
  world.Step();
  zone.SetActive(false);
  zone.GetComponent<engine::SphereCollider>()->isTrigger = true;
  zone.SetActive(true);
  GameObject& dino = Dino("Dino", {6, 0, 0});
  Body(dino).AddVelocityChange({-6, 0, 0});
  world.StepSeconds(1.5);
  EXPECT_LT(dino.transform().Position().x, -1.0f) << "passed through";
  EXPECT_EQ(events, (std::vector<std::string>{"trigger Zone<-Dino", "trigger Dino<-Zone"}));
}

TEST_P(SwitchedOffTest, AStaticWhoseObjectGainsABodyWhileOffIsCarriedByIt) {
  GameObject& obj = Make("Crate", {0, 1, 0});
  obj.AddComponent<engine::BoxCollider>()->size = glm::vec3(1);
  obj.SetActive(true);
  world.Step();
  obj.SetActive(false);
  obj.AddComponent<engine::RigidBody>();
  obj.SetActive(true);
  Body(obj).AddVelocityChange({5, 0, 0});
  world.StepSeconds(1.0);
  EXPECT_NEAR(obj.transform().Position().x, 5.0f, 0.1f);
  EXPECT_TRUE(Overlapping({0, 0.5f, 0}, 0.3f).empty()) << "no static copy left behind";
}

TEST_P(SwitchedOffTest, AStaticBackOnIsNoLongerTakenForOneThatIsOff) {
  GameObject& rock = Box("Rock", {0, 1, 0}, {2, 2, 2});
  world.Step();
  rock.SetActive(false);
  rock.SetActive(true);
  world.Step();
  // A new world takes over what is on as on and what is off as off.
  physics().Configure(test::FlatArenaSettings(GetParam()));
  world.Step();
  EXPECT_EQ(Overlapping({0, 1.5f, 0}, 0.5f), (std::vector<std::string>{"Rock"}));
  rock.SetActive(false);
  world.Step();
  EXPECT_TRUE(Overlapping({0, 1.5f, 0}, 0.5f).empty()) << "switched off, it still answers queries";
}

TEST_P(SwitchedOffTest, OffBeforeItsFirstStepItLeavesBulletsWorldAndComesBackAsNew) {
  // A pool filled ahead of time: made at one place and switched off at once, as it is built.
  std::vector<GameObject*> stock;
  for (int i = 0; i < 20; ++i) {
    stock.push_back(&Dino("Stock" + std::to_string(i), {0, 0, 0}));
    stock.back()->SetActive(false);
  }
  GameObject& zone = Zone("StockZone", {0, 1, 10}, 1.0f);
  zone.SetActive(false);
  GameObject& inPlay = Dino("InPlay", {0, 0, 20});
  GameObject& walker = Dino("Walker", {-5, 0, 0});
  world.Step();
  inPlay.SetActive(false);
  EXPECT_EQ(physics().ParkedCount(), 1) << "only what was in play is kept for a cheap return";

  Body(walker).AddVelocityChange({5, 0, 0});
  world.StepSeconds(2.0);
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_NEAR(walker.transform().Position().x, 5.0f, 0.05f) << "walked through the stock's place";

  // Taken from the stock to a place beside another body, and the zone switched on where it was made.
  Dino("Neighbour", {30.4f, 0, 0});
  stock[3]->transform().SetPosition({30, 0, 0});
  stock[3]->SetActive(true);
  zone.SetActive(true);
  Dino("Visitor", {0, 0, 10});
  world.Step();
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"collision Neighbour<-Stock3", "collision Stock3<-Neighbour",
                                              "trigger StockZone<-Visitor", "trigger Visitor<-StockZone"}));
  EXPECT_EQ(physics().BodyCount(), 4);
  EXPECT_EQ(physics().ParkedCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Broadphases, SwitchedOffTest,
                         ::testing::Values(engine::Broadphase::DynamicTree, engine::Broadphase::SweepAndPrune),
                         BroadphaseName);

}  // namespace
}  // namespace flat_arena_test
