// The game's state belongs to the root of its engine: a new engine starts with none of an older
// one's, a reset starts afresh, and state goes newest first while what it needs still stands.
#include "foundation/GameRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "foundation/SingletonBase.h"

namespace {

std::vector<std::string>& Goodbyes() {
  static std::vector<std::string> said;
  return said;
}

struct Counter : SingletonBase<Counter> {
  int value = 0;
  ~Counter() override { Goodbyes().push_back("counter"); }
};

// Made after the counter, it reads the counter as it goes: the counter must still be there.
struct Reporter {
  Reporter() { Counter::Instance(); }
  ~Reporter() { Goodbyes().push_back("reporter sees " + std::to_string(Counter::Instance()->value)); }
};

TEST(GameRoot, ANewEngineStartsWithNoneOfAnOlderOnesState) {
  test::TestWorld older;
  Counter::Instance()->value = 7;
  {
    test::TestWorld newer;
    EXPECT_EQ(&GameRoot::Current().engine(), &newer.engine());
    EXPECT_EQ(Counter::Instance()->value, 0);
    Counter::Instance()->value = 9;
  }
  EXPECT_EQ(&GameRoot::Current().engine(), &older.engine()) << "the older root is current again";
  EXPECT_EQ(Counter::Instance()->value, 7);
}

TEST(GameRoot, AResetForgetsEverythingNewestFirstWhileItStillReadsOlderState) {
  test::TestWorld world;
  Goodbyes().clear();
  GameRoot& root = world.engine().Get<GameRoot>();
  root.Get<Reporter>();
  Counter::Instance()->value = 3;
  world.ForgetGameState();
  EXPECT_EQ(Goodbyes(), (std::vector<std::string>{"reporter sees 3", "counter"}));
  EXPECT_EQ(Counter::Instance()->value, 0) << "made anew at its next use";
  Goodbyes().clear();
}

TEST(GameRoot, StateGoesWithItsEngine) {
  Goodbyes().clear();
  {
    test::TestWorld world;
    Counter::Instance();
  }
  EXPECT_EQ(Goodbyes(), std::vector<std::string>{"counter"});
  EXPECT_FALSE(GameRoot::Running());
  Goodbyes().clear();
}

}  // namespace
