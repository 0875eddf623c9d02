/*
 * Checks how local and world poses follow from each other through a parent, and the rules for
 * parenting, child lookup and facing. The shared fixture gives the parent an offset, a quarter
 * turn and a scale, so leaving out any one of them changes the child's result. Comparisons allow a
 * small tolerance for rounding.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "common/TestWorld.h"

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
  EXPECT_NEAR(actual.z, expected.z, kEps);
}

void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
  // A quaternion and its negation are the same rotation, so a dot product of -1 counts as equal
  // too.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, kEps);
}

struct Fixture {
  test::TestWorld world;
  // Both references are taken from world, which therefore has to be declared before them.
  engine::Transform& parent = world.engine().CreateObject("Parent").transform();
  engine::Transform& child = world.engine().CreateObject("Child").transform();
  Fixture() {
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
  }
};

TEST(Transform, ChildWorldPoseComposesThroughTheParent) {
  Fixture f;
  f.child.SetParent(&f.parent, false);
  f.child.SetLocalPosition({1, 0, 0});
  f.child.SetLocalEulerAngles({90, 0, 0});
  f.child.SetLocalScale({1, 3, 1});

  // A quarter turn about +y takes +x to -z; the parent's scale doubles the offset.
  ExpectNear(f.child.Position(), {10, 0, -2});
  ExpectSameRotation(f.child.Rotation(), engine::EulerDegrees({0, 90, 0}) * engine::EulerDegrees({90, 0, 0}));
  ExpectNear(f.child.LossyScale(), {2, 6, 2});
  ExpectNear(f.child.Forward(), f.child.Rotation() * glm::vec3(0, 0, 1));

  const glm::vec3 local{0.5f, -1, 2};
  // The point goes to (14, -2, -1) in the world and has to come back unchanged.
  ExpectNear(f.parent.InverseTransformPoint(f.parent.TransformPoint(local)), local);

  // Setting the world pose and reading it back gives the same pose.
  const glm::quat worldRotation = engine::EulerDegrees({10, 20, 30});
  f.child.SetPosition({3, 4, 5});
  f.child.SetRotation(worldRotation);
  ExpectNear(f.child.Position(), {3, 4, 5});
  ExpectSameRotation(f.child.Rotation(), worldRotation);
}

TEST(Transform, SetParentKeepsTheWorldPoseOrTheLocalOneAsAsked) {
  Fixture f;
  f.child.SetLocalPosition({3, 1, 4});
  f.child.SetLocalEulerAngles({0, 45, 0});
  f.child.SetLocalScale({4, 4, 4});

  // Keeping the world pose rewrites the local one: the scale becomes 4 / 2 = 2 and the position
  // (-2, 0.5, -3.5), which the parent's scale, turn and offset take back to (3, 1, 4).
  f.child.SetParent(&f.parent, true);
  ExpectNear(f.child.Position(), {3, 1, 4});
  ExpectSameRotation(f.child.Rotation(), engine::EulerDegrees({0, 45, 0}));
  ExpectNear(f.child.LossyScale(), {4, 4, 4});
  ExpectNear(f.child.LocalScale(), {2, 2, 2});

  f.child.SetParent(nullptr, true);
  ExpectNear(f.child.LocalPosition(), {3, 1, 4});
  ExpectNear(f.child.LocalScale(), {4, 4, 4});

  // Now the local values stay and the child jumps in the world, to (18, 2, -6).
  f.child.SetParent(&f.parent, false);
  ExpectNear(f.child.LocalPosition(), {3, 1, 4});
  ExpectNear(f.child.Position(), f.parent.TransformPoint({3, 1, 4}));
  EXPECT_EQ(f.parent.ChildCount(), 1);
  EXPECT_EQ(f.parent.Find("Child"), &f.child);
}

TEST(Transform, ParentingUnderOwnDescendantIsRefused) {
  Fixture f;
  f.child.SetParent(&f.parent, false);
  // Accepting this would close a loop in which neither transform has a root above it.
  f.parent.SetParent(&f.child, true);
  EXPECT_EQ(f.parent.Parent(), nullptr);
  EXPECT_EQ(f.child.Parent(), &f.parent);
}

TEST(Transform, ChildOutsideTheChildListIsNullWithAnErrorLine) {
  Fixture f;
  f.child.SetParent(&f.parent, false);

  EXPECT_EQ(f.parent.GetChild(0), &f.child);
  EXPECT_EQ(f.parent.GetChild(1), nullptr);
  EXPECT_EQ(f.parent.GetChild(-1), nullptr);
  EXPECT_EQ(f.child.GetChild(0), nullptr);
  // One line for each bad index above; the valid lookup adds none.
  EXPECT_EQ(f.world.log().CountAt(engine::LogLevel::Error), 3);
}

TEST(Transform, EulerAnglesAndSetForwardFollowTheWorldAxes) {
  Fixture f;
  f.child.SetLocalEulerAngles({0, 90, 0});
  ExpectNear(f.child.Forward(), {1, 0, 0});
  f.child.SetLocalEulerAngles({-90, 0, 0});
  ExpectNear(f.child.Forward(), {0, 1, 0});

  // The length of the vector does not matter, only its direction.
  f.child.SetForward({0, 0, -3});
  ExpectNear(f.child.Forward(), {0, 0, -1});
  ExpectNear(f.child.Up(), {0, 1, 0});
  // Along the world's up the usual up axis cannot be kept; the facing still must be.
  for (const glm::vec3 vertical : {glm::vec3(0, 5, 0), glm::vec3(0, -2, 0)}) {
    f.child.SetForward(vertical);
    ExpectNear(f.child.Forward(), glm::normalize(vertical));
  }
}

}  // namespace
