/*
 * Hands dinoherd's printed text, as string literals, to dinolab::ReadMatchOutput and checks what
 * comes back. A readable match line yields an outcome with its ending, seconds, rank and herds.
 * Otherwise the result is false and the caller's problem string holds the reason. No game is run
 * here, so the literals must follow the format the game prints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dinoherd-lab/MatchOutput.h"

namespace {

TEST(MatchOutput, ReadsTheFirstMatchLineOfARun) {
  // As dinoherd prints it: rival names may hold spaces and other scripts.
  const std::string output =
      "match 1 (time up, 90.0 s): rank 7/4; player 16 alive\n"  // never read: only "match 1 (" lines count
      "match 1 (all rivals eliminated, 61.5 s): rank 2/4; player 16 alive; rival1 Storm Eye 101 alive; "
      "rival2 雪原猛犸 0 eliminated; rival3 Dino Dad 5 eliminated\n"
      "      Storm Eye  101  20\n"
      "profile: score 10, best size 21\n";
  std::string problem;
  // The first line claims rank 7 of 4 herds: unreadable, and it is the first match line.
  EXPECT_FALSE(dinolab::ReadMatchOutput(output, problem));
  // Cutting through the first newline makes the good line the first match line.
  const auto outcome = dinolab::ReadMatchOutput(output.substr(output.find('\n') + 1), problem);
  ASSERT_TRUE(outcome) << problem;
  EXPECT_EQ(outcome->ending, "all rivals eliminated");
  EXPECT_EQ(outcome->seconds, 61.5);
  EXPECT_EQ(outcome->rank, 2);
  ASSERT_EQ(outcome->herds.size(), 4u);
  // The player comes first, then the rivals in their printed order. A rival's size is the last
  // number before its state, so "Storm Eye 101 alive" gives 101 although the name has a space.
  const std::vector<int> sizes = {16, 101, 0, 5};
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(outcome->herds[i].size, sizes[i]) << i;
  EXPECT_FALSE(outcome->herds[0].eliminated);
  EXPECT_TRUE(outcome->herds[2].eliminated);
  // The printed state counts, not the size: Dino Dad still has 5 and is eliminated.
  EXPECT_EQ(outcome->Eliminations(), 2);
}

TEST(MatchOutput, AHerdAloneIsFirstOfOne) {
  std::string problem;
  const auto outcome = dinolab::ReadMatchOutput("match 1 (time up, 90.0 s): rank 1/1; player 5 alive\n", problem);
  ASSERT_TRUE(outcome) << problem;
  EXPECT_EQ(outcome->rank, 1);
  ASSERT_EQ(outcome->herds.size(), 1u);
  EXPECT_EQ(outcome->herds[0].size, 5);
}

TEST(MatchOutput, OutputWithoutAReadableMatchLineGivesTheReason) {
  // After two outputs without a match line, each line breaks one thing: three herds claimed but
  // two listed, a size in words, an unknown state, no seconds, no rank.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "no match line"},
      {"profile: score 0, best size 0\n", "no match line"},
      {"match 1 (time up, 90.0 s): rank 2/3; player 16 alive; rival1 A 4 alive\n", "cannot be read"},
      {"match 1 (time up, 90.0 s): rank 1/2; player many alive; rival1 A 4 alive\n", "cannot be read"},
      {"match 1 (time up, 90.0 s): rank 1/2; player 3 sleeping; rival1 A 4 alive\n", "cannot be read"},
      {"match 1 (time up): rank 1/2; player 3 alive; rival1 A 4 alive\n", "cannot be read"},
      {"match 1 (time up, 90.0 s): player 3 alive; rival1 A 4 alive\n", "cannot be read"},
  };
  for (const auto& [output, says] : cases) {
    SCOPED_TRACE(output);
    std::string problem;
    EXPECT_FALSE(dinolab::ReadMatchOutput(output, problem));
    EXPECT_NE(problem.find(says), std::string::npos) << problem;
  }
}

}  // namespace
