/*
 * Builds objects from JSON templates and compares them with what the templates describe. The Herd
 * template is built twice and both copies go through ExpectHerdTree, which checks the tree, the
 * transforms, the fields and the references. The Edges template covers values that are just
 * allowed, and a parameterized test goes through broken templates that must be refused without
 * leaving anything behind. The expected values mirror the template files, so a change to one of
 * those needs the same change here.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/EngineFixtures.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace {

using test::Probe;

// Compares each axis by itself, so a failure names the axis. The tolerance takes up the rounding
// that rotation and scale bring in.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The path is relative to root with a slash between levels, so "Body/Head" is a grandchild. It
// must name a part that exists, as the result is a reference.
engine::GameObject& Child(engine::GameObject& root, const char* path) {
  engine::Transform* t = root.transform().Find(path);
  EXPECT_NE(t, nullptr) << path;
  return t->gameObject();
}

void ExpectHerdTree(engine::GameObject& herd) {
  EXPECT_EQ(herd.name, "Herd");
  EXPECT_EQ(herd.tag, "Dinasour");
  EXPECT_EQ(herd.layer, herd.engine().layers().NameToLayer("Water"));
  ExpectNear(herd.transform().LocalPosition(), {1, 2, 3});
  ExpectNear(herd.transform().Forward(), {1, 0, 0});
  ExpectNear(herd.transform().LocalScale(), {2, 2, 2});
  ASSERT_EQ(herd.transform().ChildCount(), 2);
  EXPECT_EQ(herd.transform().GetChild(0)->gameObject().name, "Body");
  EXPECT_EQ(herd.transform().GetChild(1)->gameObject().name, "Tail");

  engine::GameObject& body = Child(herd, "Body");
  engine::GameObject& head = Child(herd, "Body/Head");
  engine::GameObject& tail = Child(herd, "Tail");
  // The world position lies 2 along x from the herd at {1, 2, 3}: a local offset of length 1,
  // doubled by the herd's scale of 2.
  ExpectNear(body.transform().Position(), {3, 2, 3});
  EXPECT_EQ(tail.layer, 9);
  EXPECT_EQ(tail.tag, "Obstacle");
  EXPECT_TRUE(herd.ActiveInHierarchy());
  // The head is switched off by itself, not through a parent, and that is why its probe has not
  // woken further down.
  EXPECT_FALSE(head.ActiveSelf());

  const Probe* lead = herd.GetComponent<Probe>();
  const Probe* bodyProbe = body.GetComponent<Probe>();
  const Probe* headProbe = head.GetComponent<Probe>();
  // Ends the helper before a missing probe is used; the calling test goes on.
  ASSERT_TRUE(lead && bodyProbe && headProbe);
  EXPECT_EQ(lead->count, 7);
  EXPECT_FLOAT_EQ(lead->speed, 2.5f);
  EXPECT_TRUE(lead->flag);
  EXPECT_EQ(lead->label, "leader");
  ExpectNear(lead->offset, {0, 1, 0});
  EXPECT_EQ(lead->steps, (std::vector<int>{3, 1, 2}));
  // References are compared by address with the parts of this very tree. A reference into the
  // other copy would fail here, although names and values there are the same.
  EXPECT_EQ(lead->target, &head);
  EXPECT_EQ(lead->anchor, &body.transform());
  EXPECT_EQ(lead->peer, headProbe);
  // A list keeps its order, and an object may refer to itself: the herd is in its own list.
  EXPECT_EQ(lead->targets, (std::vector<engine::GameObject*>{&herd, &tail}));
  EXPECT_EQ(bodyProbe->count, 2);
  EXPECT_EQ(bodyProbe->peer, headProbe) << "without a type the first fitting component is taken";
  EXPECT_EQ(headProbe->label, "head");

  // Exactly one call: waking a part both while it is built and again when the tree is complete
  // would give 2.
  EXPECT_EQ(lead->awakeCalls, 1);
  EXPECT_EQ(bodyProbe->enableCalls, 1);
  EXPECT_EQ(headProbe->awakeCalls, 0) << "an inactive part does not wake";
}

TEST(ObjectFile, TemplateWithNestedChildrenAndReferencesBuildsEveryFieldTwiceOver) {
  test::FixtureWorld world;
  engine::GameObject* first = world.Build("Templates/Herd");
  engine::GameObject* second = world.Build("Templates/Herd");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  {
    // The trace lasts until its block closes, so a failure inside the helper says which copy it
    // belongs to.
    SCOPED_TRACE("first");
    ExpectHerdTree(*first);
  }
  {
    SCOPED_TRACE("second: references stay inside their own copy");
    ExpectHerdTree(*second);
  }
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
}

TEST(ObjectFile, NumbersAtTheEdgeOfTheirRangeAndZeroSizesBuild) {
  test::FixtureWorld world;
  engine::GameObject* edges = world.Build("Templates/Edges");
  ASSERT_NE(edges, nullptr);
  const Probe* probe = edges->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // The largest float is about 3.4028e38, so 3.4e38 lies just inside the range on either side of
  // zero.
  EXPECT_FLOAT_EQ(probe->speed, -3.4e38f);
  EXPECT_FLOAT_EQ(probe->offset.x, 3.4e38f);
  EXPECT_EQ(probe->count, -1) << "a field registered without the option may be negative";
  // Zero is the lowest value allowed for a radius or a mass; the NegativeRadius and NegativeMass
  // cases below cover what lies under it.
  EXPECT_FLOAT_EQ(edges->GetComponent<engine::SphereCollider>()->radius, 0.0f);
  EXPECT_FLOAT_EQ(edges->GetComponent<engine::RigidBody>()->mass, 0.0f);
  // One frame lets the engine run with a collider of no size and a body of no mass, which must log
  // no error either.
  world.Step();
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
}

// file is the template's name under Broken/, and place is the text the error line must carry right
// after the file name.
struct BrokenCase {
  const char* file;
  const char* place;
};

class BrokenTemplate : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTemplate, LogsOneErrorNamingFileAndPlaceAndLeavesNothing) {
  test::FixtureWorld world;
  // Counted before the build, because the world may hold objects of its own. A tree given up
  // halfway, say after its root was made, would raise the number.
  const size_t objects = world.engine().Objects().size();
  const std::string path = std::string("Broken/") + GetParam().file;

  EXPECT_EQ(world.Build(path), nullptr);

  EXPECT_EQ(world.engine().Objects().size(), objects);
  // Must hold before the last log line is read as the error.
  ASSERT_EQ(world.log().CountAt(engine::LogLevel::Error), 1);
  const std::string line = world.log().Lines().back().text;
  // For WrongFieldType the line must contain "Resources/Broken/WrongFieldType.json:
  // /components/0/speed:".
  EXPECT_NE(line.find("Resources/" + path + ".json: " + GetParam().place), std::string::npos) << line;
  // A frame after the refusal brings out trouble from anything the failed build might have left
  // waiting.
  world.Step();
}

// A place is the path through the JSON with indexes from 0: "/components/0/targets/1:" is the
// second entry of the list in the first component. Malformed and NumberOverflow fail while the
// text is parsed, so their message has no such path. The function at the end turns the file name
// into the test's name, so the file names must differ and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTemplate,
    ::testing::Values(
        BrokenCase{"Malformed", "not valid JSON at byte"}, BrokenCase{"UnknownType", "/children/0/components/0/type:"},
        BrokenCase{"UnknownField", "/components/0/colour:"}, BrokenCase{"WrongFieldType", "/components/0/speed:"},
        BrokenCase{"OutOfRange", "/components/0/count:"}, BrokenCase{"DanglingRef", "/children/0/components/0/target:"},
        BrokenCase{"DanglingRefInList", "/components/0/targets/1:"}, BrokenCase{"UnknownLayer", "/children/0/layer:"},
        BrokenCase{"LayerNumberTooLarge", "/children/0/layer:"},
        BrokenCase{"RefNotAPath", "/children/0/components/0/target: expected a reference"},
        BrokenCase{"NotABoolean", "/children/0/active: expected true or false"},
        BrokenCase{"NumberOverflow", "not valid JSON: "},
        BrokenCase{"FloatOutOfRange", "/components/0/speed: number out of range"},
        BrokenCase{"FloatOutOfRangeInVector", "/components/0/offset: number out of range at index 1"},
        BrokenCase{"FloatOutOfRangeInTransform", "/transform/scale: number out of range at index 2"},
        BrokenCase{"NegativeRadius", "/components/0/radius: must not be negative"},
        BrokenCase{"NegativeHeight", "/components/0/height: must not be negative"},
        BrokenCase{"NegativeSize", "/components/0/size: must not be negative"},
        BrokenCase{"NegativeMass", "/components/0/mass: must not be negative"},
        BrokenCase{"NegativePreload", "/components/0/preload: must not be negative"}),
    [](const auto& info) { return std::string(info.param.file); });

}  // namespace
