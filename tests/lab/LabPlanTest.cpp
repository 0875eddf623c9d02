/*
 * Checks how ParsePlan turns a designer's JSON plan into the list of matches to play. A good plan
 * is expanded to one configuration for each herd count and combination of tuning values, each
 * played with every seed. A bad one gives no plan, and the reason is left in the string passed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dinoherd-lab/LabPlan.h"

namespace {

// A label spells out its herd count and tuning values, so comparing labels checks both the
// combinations and their order.
std::vector<std::string> Labels(const dinolab::LabPlan& plan) {
  std::vector<std::string> labels;
  for (const auto& config : plan.configurations) labels.push_back(config.label);
  return labels;
}

// Herd counts change slowest and the last tuning value fastest. Two herd counts, two speeds and
// two wanderer limits make 8 configurations, and 4 seeds each make 32 matches. moveSpeed stays
// ahead of maxGenerateCount as in the plan, so the parser can't use a JSON object that sorts its
// keys.
TEST(LabPlan, EveryHerdCountMeetsEveryCombinationOfTuningValuesInThePlansOrder) {
  std::string problem;
  const auto plan = dinolab::ParsePlan(
      R"({"seeds": 4, "firstSeed": 20, "herds": [10, 3],
          "tuning": {"moveSpeed": [8, 12.5], "maxGenerateCount": [0, 30]}, "frames": 600})",
      problem);
  ASSERT_TRUE(plan) << problem;
  EXPECT_EQ(Labels(*plan),
            (std::vector<std::string>{
                "herds=10 moveSpeed=8 maxGenerateCount=0", "herds=10 moveSpeed=8 maxGenerateCount=30",
                "herds=10 moveSpeed=12.5 maxGenerateCount=0", "herds=10 moveSpeed=12.5 maxGenerateCount=30",
                "herds=3 moveSpeed=8 maxGenerateCount=0", "herds=3 moveSpeed=8 maxGenerateCount=30",
                "herds=3 moveSpeed=12.5 maxGenerateCount=0", "herds=3 moveSpeed=12.5 maxGenerateCount=30"}));
  EXPECT_EQ(plan->tuningNames, (std::vector<std::string>{"moveSpeed", "maxGenerateCount"}));
  EXPECT_EQ(plan->MatchCount(), 32);
  EXPECT_EQ(plan->firstSeed, 20u);
  EXPECT_EQ(plan->frames, 600);
  const auto& last = plan->configurations.back();
  EXPECT_EQ(last.herds, 3);
  // The third value is one that the plan doesn't name. It stays unset instead of being given a
  // number here.
  EXPECT_EQ(last.tuning, (dinoherd::MatchTuning{12.5f, 30, std::nullopt})) << "the values the matches are run with";
}

/// A plan that tries count values of maxGenerateCount, 0 and up.
std::string WandererPlan(int count) {
  // The values all differ, because a repeated one would be refused for that reason and hide the
  // limit under test. A count of 3 gives the list 0,1,2.
  std::string values;
  for (int i = 0; i < count; ++i) values += (i ? "," : "") + std::to_string(i);
  return R"({"seeds": 1, "herds": [3], "tuning": {"maxGenerateCount": [)" + values + "]}}";
}

// Tests both sides of the limit. The hundred values with one herd count and one seed make 100
// matches, far below the limit on matches, so only the length of the list can be the cause of the
// refusal at 101.
TEST(LabPlan, AListHoldsAHundredValuesAtMost) {
  std::string problem;
  const auto hundred = dinolab::ParsePlan(WandererPlan(100), problem);
  ASSERT_TRUE(hundred) << problem;
  EXPECT_EQ(hundred->MatchCount(), 100);
  EXPECT_FALSE(dinolab::ParsePlan(WandererPlan(101), problem));
  EXPECT_NE(problem.find("must be a list of 1 to 100 values"), std::string::npos) << problem;
}

// Without tuning the label has only the herd count. frames stays empty rather than becoming 0,
// which a plan may not ask for.
TEST(LabPlan, APlanOfHerdsAloneRunsFromSeedOneToTheEnd) {
  std::string problem;
  const auto plan = dinolab::ParsePlan(R"({"seeds": 2, "herds": [5]})", problem);
  ASSERT_TRUE(plan) << problem;
  EXPECT_EQ(Labels(*plan), std::vector<std::string>{"herds=5"});
  EXPECT_EQ(plan->firstSeed, 1u);
  EXPECT_FALSE(plan->frames);
}

// A plan that must be refused, and a part of the reason that must be given.
struct BadPlan {
  const char* text;
  const char* says;
};

// Where the text is an object, it is otherwise in order, so the reason can only come from the one
// rule it breaks. groupCount gets its own message, unlike the unknown name speed, because the
// herds list already sets it. In the last case 100000 seeds times two herd counts make 200000
// matches.
TEST(LabPlan, BadPlansAreRefusedWithTheReason) {
  const std::vector<BadPlan> cases = {
      {"", "not a JSON object"},
      {"[1, 2]", "not a JSON object"},
      {R"({"herds": [3]})", "no \"seeds\""},
      {R"({"seeds": 3})", "no \"herds\""},
      {R"({"seeds": 0, "herds": [3]})", "\"seeds\" must be a whole number from 1"},
      {R"({"seeds": 2, "herds": []})", "\"herds\" must be a list of 1 to 100 values"},
      {R"({"seeds": 2, "herds": [3, 11]})", "each of \"herds\" must be a whole number from 1 to 10"},
      {R"({"seeds": 2, "herds": [3, 3]})", "\"herds\" lists 3 twice"},
      {R"({"seeds": 2, "herds": [3], "firstSeed": -1})", "\"firstSeed\" must be"},
      {R"({"seeds": 2, "herds": [3], "frames": 0})", "\"frames\" must be"},
      {R"({"seeds": 2, "herds": [3], "tuning": {"moveSpeed": [0]}})", "moveSpeed must be a positive number"},
      {R"({"seeds": 2, "herds": [3], "tuning": {"moveSpeed": ["fast"]}})", "must be a number"},
      {R"({"seeds": 2, "herds": [3], "tuning": {"moveSpeed": [8, 8]}})", "lists a value twice"},
      {R"({"seeds": 2, "herds": [3], "tuning": {"speed": [8]}})", "no tuning value is named \"speed\""},
      {R"({"seeds": 2, "herds": [3], "tuning": {"groupCount": [4]}})", "the herd count is the plan's \"herds\""},
      {R"({"seeds": 2, "herds": [3], "tuning": [8]})", "\"tuning\" must map"},
      {R"({"seeds": 2, "herds": [3], "seed": 4})", "unknown key \"seed\""},
      {R"({"seeds": 100000, "herds": [3, 4]})", "asks for 200000 matches; at most 100000"},
  };
  for (const BadPlan& bad : cases) {
    SCOPED_TRACE(bad.text);
    std::string problem;
    EXPECT_FALSE(dinolab::ParsePlan(bad.text, problem));
    EXPECT_NE(problem.find(bad.says), std::string::npos) << problem;
  }
}

}  // namespace
