/*
 * Builds the lab's HTML report from hand-made results and searches its text for the charts and
 * sentences it must or must not have. No match is played.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dinoherd-lab/LabReport.h"

namespace {

// A herd of size 0 is also marked in the second value of its entry. The rank is given by the
// caller and not worked out from the sizes, so the two have to agree in the test data.
dinolab::LabRow Row(size_t configuration, uint64_t seed, int rank, std::vector<int> sizes) {
  dinolab::LabRow row;
  row.configuration = configuration;
  row.seed = seed;
  row.outcome.ending = "time up";
  row.outcome.rank = rank;
  for (int size : sizes) row.outcome.herds.push_back({size, size == 0});
  return row;
}

TEST(LabReport, OnlyTuningValuesThePlanVariesGetAChart) {
  std::string problem;
  const auto plan = dinolab::ParsePlan(
      R"({"seeds": 2, "herds": [3], "tuning": {"intervalTime": [2], "moveSpeed": [8, 12]}})", problem);
  ASSERT_TRUE(plan) << problem;
  // Rows refer to configurations by index: 0 is moveSpeed 8 and 1 is moveSpeed 12. The last
  // argument is the number of failed matches.
  const std::string html = dinolab::LabReportHtml(
      *plan, {Row(0, 1, 1, {9, 4, 0}), Row(0, 2, 2, {5, 7, 3}), Row(1, 1, 3, {1, 7, 3}), Row(1, 2, 1, {8, 2, 0})}, 0);
  EXPECT_NE(html.find("id=\"tuning-moveSpeed\""), std::string::npos);
  EXPECT_EQ(html.find("id=\"tuning-intervalTime\""), std::string::npos) << "one value is no curve";
  EXPECT_NE(html.find("other values pooled"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos) << "a page without scripts";
}

// All three seeds failed, so the page must still be written from an empty list of rows.
TEST(LabReport, APlanWithoutFinishedMatchesSaysSoAndDrawsNothing) {
  std::string problem;
  const auto plan = dinolab::ParsePlan(R"({"seeds": 3, "herds": [4]})", problem);
  ASSERT_TRUE(plan) << problem;
  const std::string html = dinolab::LabReportHtml(*plan, {}, 3);
  EXPECT_NE(html.find("0 matches of 1 configurations"), std::string::npos) << html;
  EXPECT_NE(html.find("3 matches failed and are left out"), std::string::npos);
  EXPECT_EQ(html.find("<svg"), std::string::npos);
}

}  // namespace
