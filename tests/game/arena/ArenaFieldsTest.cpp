// Counts and ranges that the arena's templates and scenes set: a negative one is a load error.
#include <gtest/gtest.h>

#include <string>

#include "common/TestWorld.h"
#include "engine/assets/ObjectFile.h"

namespace arena_test {
namespace {

// Both strings are spelled as in the object file, because they become the JSON type and key of the
// probe.
struct FieldCase {
  const char* type;
  const char* field;
};

class NegativeArenaField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NegativeArenaField, IsALoadErrorNamingTheFileAndTheField) {
  test::TestWorld world;
  const nlohmann::json node = {{"name", "Probe"},
                               {"components", {{{"type", GetParam().type}, {GetParam().field, -1}}}}};
  // Counted before the load, so that the check below catches a half-built object left behind by
  // the failed load.
  const size_t objects = world.engine().Objects().size();

  EXPECT_EQ(engine::ObjectFile::Instantiate(world.engine(), node, "Resources/Prefabs/Probe.json"), nullptr);

  EXPECT_EQ(world.engine().Objects().size(), objects);
  // For GameControl the expected line is "Resources/Prefabs/Probe.json: /components/0/groupCount:
  // must not be negative". A count of one also rules out the same error being logged twice.
  EXPECT_EQ(world.log().Count(std::string("Resources/Prefabs/Probe.json: /components/0/") + GetParam().field +
                              ": must not be negative"),
            1);
}

// The test name joins type and field, as in DinasourGroup_groupRange, which keeps the three
// DinasourGroup cases apart.
INSTANTIATE_TEST_SUITE_P(Cases, NegativeArenaField,
                         ::testing::Values(FieldCase{"DinasourGroup", "initMenberCount"},
                                           FieldCase{"DinasourGroup", "MaxMemberCount"},
                                           FieldCase{"DinasourGroup", "groupRange"},
                                           FieldCase{"GameControl", "groupCount"},
                                           FieldCase{"WanderDinasourGenerator", "maxGenerateCount"}),
                         [](const auto& info) { return std::string(info.param.type) + "_" + info.param.field; });

}  // namespace
}  // namespace arena_test
