/*
 * Runs start-up scripts against the real main scene and checks what they change in the matches
 * that follow. ScriptedGame assembles an assets folder from the game's own, puts the given script
 * in place of the Lua folder, loads MainScene and steps one frame. PlayMatch then drives
 * GameControl through start, stop and reset, which fires the script's listeners. Scripts report
 * through the log, so ScriptLines is the channel by which the tests see the order of calls and
 * errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "boot/LuaMgr.h"
#include "common/Deadline.h"
#include "common/TestWorld.h"
#include "data/AINameData.h"
#include "data/PlayerData.h"
#include "engine/assets/SceneManager.h"
#include "engine/io/AtomicFile.h"

namespace {

// The game's own assets with the built-in Lua folder replaced by one script.
class ScriptedGame {
 public:
  // Links the game's folders into a temporary one instead of copying them. The Lua folder has to
  // be a real directory: through a link, writing Tuning.lua would change the game's own assets.
  explicit ScriptedGame(const std::string& script) {
    const std::filesystem::path game = test::GameAssetsDir();
    std::filesystem::create_directory_symlink(game / "Scenes", assets_.path() / "Scenes");
    const std::filesystem::path resources = assets_.path() / "Resources";
    std::filesystem::create_directories(resources / "Lua");
    for (const auto& entry : std::filesystem::directory_iterator(game / "Resources")) {
      if (entry.path().filename() != "Lua")
        std::filesystem::create_directory_symlink(entry.path(), resources / entry.path().filename());
    }
    // The checks in this constructor are EXPECT ones because a fatal ASSERT returns from its
    // function, which a constructor does not allow.
    EXPECT_TRUE(engine::WriteFileAtomically(resources / "Lua/Tuning.lua", script));
    // The fixed seed makes the random choices of the matches repeat from run to run.
    world_ = std::make_unique<test::TestWorld>(test::TestWorldOptions{.seed = 4, .assetsDir = assets_.path()});
    EXPECT_TRUE(world_->engine().Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
    world_->Step();
  }
  // Ends the world while the folder and the links it reads from still exist.
  ~ScriptedGame() { world_.reset(); }
  test::TestWorld& world() { return *world_; }
  std::vector<std::string> ScriptLines() {
    std::vector<std::string> texts;
    for (const auto& line : world_->log().Lines()) {
      // rfind with position 0 tries the start of the text alone, so this is a prefix test. It
      // keeps what scripts log with "script " and the errors the host logs with "lua: ".
      if (line.text.rfind("script ", 0) == 0 || line.text.rfind("lua: ", 0) == 0) texts.push_back(line.text);
    }
    return texts;
  }
  /// Starts the prepared match, lets it run, stops it as the countdown would and prepares the next.
  void PlayMatch(double seconds) {
    GameControl& control = *GameControl::Instance();
    control.StartGame();
    world_->StepSeconds(seconds);
    control.StopGame();
    // The reset follows the stop, and the step after it gives the next match a frame to be
    // prepared before the caller looks at it.
    control.GameEndReset();
    world_->Step();
  }

 private:
  test::TempDir assets_;
  std::unique_ptr<test::TestWorld> world_;
};

TEST(ScriptTuning, AStartScriptRetunesTheMatchesThatFollow) {
  ScriptedGame game(R"(
    local names = { 'moveSpeed', 'groupCount', 'maxGenerateCount', 'intervalTime' }
    local function show(when)
      local values = {}
      for i, name in ipairs(names) do values[i] = tostring(game.getTuning(name)) end
      game.log('script ' .. when .. ' ' .. table.concat(values, ' '))
    end
    show('before')
    game.setTuning('moveSpeed', 14)
    game.setTuning('groupCount', 5)
    game.setTuning('maxGenerateCount', 3)
    game.setTuning('intervalTime', 0.5)
    game.addRivalName('脚本龙', 'Script Herd')
    game.onMatchStart(function() error('a broken listener') end)
    game.onMatchStart(function() show('start') end)
    game.onMatchEnd(function() game.log('script end') end)
  )");
  const GameControl& control = *GameControl::Instance();
  for (int match = 0; match < 2; ++match) {
    SCOPED_TRACE(match);
    // Five herds stand ready before the first PlayMatch, so the script's values already hold for
    // the first match, not just from the second on.
    ASSERT_EQ(control.groupList.size(), 5u);
    for (const auto& ref : control.groupList) {
      const DinasourGroup* herd = ref.Get();
      ASSERT_NE(herd, nullptr);
      EXPECT_EQ(herd->moveSpeed, 14.0f) << herd->groupId;
    }
    game.PlayMatch(12.0);
    // The generator stops once the count is above maxGenerateCount, so with a cap of 3 a fourth
    // may still appear. Twelve seconds at an interval of 0.5 leave time for about 24 spawns, far
    // more than the cap.
    EXPECT_LE(WanderDinasourGenerator::Instance()->dinasourList.size(), 4u) << "spawns stop above the cap";
  }
  const std::string broken = R"(lua: game.onMatchStart listener: [string "chunk"]:14: a broken listener)";
  // The script runs once, so "before" appears once with the default values, while its listeners
  // stay registered for both matches. In each match the failing listener is logged first and does
  // not keep the next one from running.
  EXPECT_EQ(game.ScriptLines(),
            (std::vector<std::string>{"script before 10.0 3 50 2.0", broken, "script start 14.0 5 3 0.5", "script end",
                                      broken, "script start 14.0 5 3 0.5", "script end"}));
  // An added rival name goes to the end of the table, so the last row holds it.
  EXPECT_EQ(AINameData::Instance()->GetENName(AINameData::Instance()->GetDataRow() - 1), "Script Herd");
}

// Each call goes wrong in one argument. The numbers sit at or beyond the limits: 0 and 11 around
// 1..10, 1000.5 just over 1000. 0/0 is not a number and -1/0 is minus infinity, while 5e-324 is
// positive as a double but becomes 0 as a float.
TEST(ScriptTuning, BadTuningCallsFailTheScriptAndChangeNothing) {
  ScriptedGame game("");
  struct Case {
    const char* call;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"game.setTuning('groupCount', 11)", "bad argument #2 to 'setTuning' (must lie in 1..10)"},
      {"game.setTuning('groupCount', 0)", "bad argument #2 to 'setTuning' (must lie in 1..10)"},
      {"game.setTuning('groupCount', 2.5)", "bad argument #2 to 'setTuning' (number has no integer representation)"},
      {"game.setTuning('maxGenerateCount', -1)", "bad argument #2 to 'setTuning' (must lie in 0..100000)"},
      {"game.setTuning('moveSpeed', 0)", "bad argument #2 to 'setTuning' (must be a positive number of at most 1000)"},
      {"game.setTuning('moveSpeed', 1e300)", "(must be a positive number of at most 1000)"},
      {"game.setTuning('moveSpeed', 1000.5)", "(must be a positive number of at most 1000)"},
      {"game.setTuning('intervalTime', 0/0)", "(must be a positive number of at most 3600)"},
      {"game.setTuning('intervalTime', 5e-324)", "(must be a positive number of at most 3600)"},
      {"game.setTuning('intervalTime', -1/0)", "(must be a positive number of at most 3600)"},
      {"game.setTuning('speed', 3)", "bad argument #1 to 'setTuning' (invalid option 'speed')"},
      {"game.addRivalName('')", "bad argument #1 to 'addRivalName' (a rival name must not be empty)"},
      {"game.onMatchEnd('later')", "bad argument #1 to 'onMatchEnd' (function expected, got string)"},
  };
  const GameControl& control = *GameControl::Instance();
  const WanderDinasourGenerator& generator = *WanderDinasourGenerator::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Cleared for each case, so the single line expected below belongs to this call.
    game.world().log().Clear();
    EXPECT_FALSE(LuaMgr::luaEnv()->Run(c.call, "chunk"));
    const auto lines = game.ScriptLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.error), std::string::npos) << lines[0];
  }
  // The values are the defaults that the test above logs as "before". groupMoveSpeed still holds
  // no value, so a refused speed does not count as set.
  EXPECT_EQ(control.groupCount, 3);
  EXPECT_FALSE(control.groupMoveSpeed.has_value());
  EXPECT_EQ(generator.maxGenerateCount, 50);
  EXPECT_EQ(generator.intervalTime, 2.0f);
}

TEST(ScriptTuning, TheListenersOfOneEventShareOneBudget) {
  // 2,000 listeners of about 20,000 instructions each would spend 40 million at every match start.
  ScriptedGame game(R"(
    started = 0
    for i = 1, 2000 do
      game.onMatchStart(function() started = started + 1 for k = 1, 20000 do end end)
    end
    game.onMatchEnd(function() game.log('script end ' .. started) end)
  )");
  // Makes a script that never ends fail the test instead of hanging the run.
  test::Deadline deadline;
  for (int match = 0; match < 2; ++match) game.PlayMatch(1.0);
  const auto lines = game.ScriptLines();
  ASSERT_EQ(lines.size(), 6u) << lines.front();
  int startedBefore = 0;
  for (int match = 0; match < 2; ++match) {
    SCOPED_TRACE(match);
    EXPECT_EQ(lines[3 * match],
              "lua: game.onMatchStart listener stopped: instruction budget of 10000000 instructions exceeded");
    // About 500 run each time, each start with a budget of its own.
    const int started = std::stoi(lines[3 * match + 2].substr(std::string("script end ").size()));
    // The script's counter runs on over both matches, so the earlier total is taken off: totals of
    // 500 and 1000 would mean 500 in each match.
    const int ran = started - std::exchange(startedBefore, started);
    // 10,000,000 / 20,000 gives 500. The margin of 5 covers the few instructions a listener spends
    // outside its loop.
    EXPECT_NEAR(ran, 500, 5);
    // A listener counts itself before its loop, so the one stopped halfway is part of ran. With
    // 500 counted, 1500 are reported as not run.
    EXPECT_EQ(lines[3 * match + 1], "lua: game.onMatchStart listener: " + std::to_string(2000 - ran) +
                                        " more not run: the budget they share is spent");
  }
}

}  // namespace
