/*
 * Checks how LuaMgr runs scripts: the hot fix scripts at the first Instance(), modules through
 * require, and named environments from creation through ExecuteLua to disposal. One Lua state lies
 * behind them, so globals set by one chunk are visible to later ones, while an environment keeps
 * its own assignments to itself. Most tests compare the complete list of log texts, which fixes
 * the order of events as well as the messages. Anything a hot fix script reads must therefore be
 * set up before Instance() is called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boot/LuaMgr.h"
#include "boot/ResourceMgr.h"
#include "common/TestWorld.h"
#include "data/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"
#include "game/boot/ScriptWorld.h"

namespace {

using Files = test::ScriptWorld::Files;
using test::ScriptWorld;

// Has no state of its own; scripts see only the object that carries it, through self.
struct Keeper : engine::Component {};

// The three "Hot Fix" lines come before the error, so all scripts are loaded before the first one
// runs. The global order then ends as "ab": what b_breaks did before its error stays, and c_later
// never ran.
TEST(LuaMgr, HotFixRunsTheScriptsInNameOrderUntilOneFails) {
  ScriptWorld w(Files{{"Resources/Lua/a_first.lua", "order = 'a'"},
                      {"Resources/Lua/b_breaks.lua", "order = order .. 'b' error('broken')"},
                      {"Resources/Lua/c_later.lua", "order = order .. 'c'"}});
  LuaMgr::Instance();
  EXPECT_EQ(w.Texts(), (std::vector<std::string>{"Hot Fix a_first", "Hot Fix b_breaks", "Hot Fix c_later",
                                                 R"(lua: chunk: [string "chunk"]:1: broken)"}));
  w.log().Clear();
  // The failed hot fix leaves the state usable, with the globals it had set.
  EXPECT_TRUE(w.Run("game.log('order ' .. order)"));
  EXPECT_EQ(w.Texts(), std::vector<std::string>{"order ab"});
}

// With no Lua folder, neither the run inside Instance() nor the explicit second one writes a line,
// and the host still takes chunks afterwards.
TEST(LuaMgr, WithoutScriptsHotFixRunsNothing) {
  ScriptWorld w(Files{{"Resources/Other/readme.txt", "not a script"}});
  LuaMgr* host = LuaMgr::Instance();
  host->HotFix();
  EXPECT_TRUE(w.Texts().empty());
  EXPECT_TRUE(w.Run("game.log('ready')"));
  EXPECT_EQ(w.Texts(), std::vector<std::string>{"ready"});
}

TEST(LuaMgr, RequireLogsThePathThenLoadsExactlyThatBuiltInResource) {
  ScriptWorld w(
      {{"Resources/Lua/Helper.lua", "return { answer = 42 }"}, {"secret.lua", "return 'outside the resources'"}});
  ResourceMgr::Instance()->curLoadResType =
      LoadResType::AssetBundle;  // the loader reads built-in resources all the same
  LuaMgr::Instance();
  w.log().Clear();
  EXPECT_TRUE(w.Run("game.log('answer ' .. require('Lua/Helper').answer)"));
  EXPECT_EQ(w.Texts(), (std::vector<std::string>{"Lua/Helper", "answer 42"}));

  // Three near misses: dots are not turned into slashes, ".." does not climb out of the resources,
  // and the extension may not be given.
  for (const std::string path : {"Lua.Helper", "../secret", "Lua/Helper.lua"}) {
    SCOPED_TRACE(path);
    w.log().Clear();
    EXPECT_FALSE(w.Run("require('" + path + "')"));
    const auto texts = w.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], path) << "the path is logged first, as given";
    EXPECT_NE(texts[1].find("module '" + path + "' not found"), std::string::npos) << texts[1];
  }

  // The path lines keep to the scripts' log rate (100 at once, the lines above included), then the
  // drop is told.
  w.log().Clear();
  // Every name is new and must fail, and pcall catches each error, so the chunk itself succeeds
  // and the log holds path lines rather than failures.
  EXPECT_TRUE(w.Run("for i = 1, 5000 do assert(not pcall(require, 'Lua/Missing' .. i)) end"));
  std::vector<std::string> paths;
  for (const std::string& text : w.Texts()) {
    // Leaves out the notice about dropped lines, which is checked on its own below.
    if (text.starts_with("Lua/Missing")) paths.push_back(text);
  }
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), "Lua/Missing1");
  EXPECT_LT(paths.size(), 110u) << "a few more may pass as the seconds go by";
  EXPECT_TRUE(w.log().Contains("lua: script log limit reached (100 lines, then 10 a second); lines are dropped"));
}

// Reads fall through to the globals, writes stay inside: after "one" sets secret, both "two" and
// the global chunk still see nil.
TEST(LuaMgr, EnvironmentsSeeSelfAndTheGlobalsButKeepTheirOwnAssignments) {
  ScriptWorld w(Files{{"Resources/Scripts/Greet.lua", "game.log(greet(self.name))"},
                      {"Resources/Scripts/SetSecret.lua", "secret = 'mine'"},
                      {"Resources/Scripts/ShowSecret.lua", "game.log('secret ' .. tostring(secret))"},
                      {"Resources/Scripts/Breaks.lua", "error('inside')"}});
  LuaMgr& host = *LuaMgr::Instance();
  // Defined as a global, so that the "ui" environment can find it without having it itself.
  ASSERT_TRUE(w.Run("function greet(who) return 'hello ' .. who end"));
  Keeper* keeper = w.world().engine().CreateObject("Keeper").AddComponent<Keeper>();
  ASSERT_NE(host.CreateLuaSciptEnv("ui", keeper), nullptr);
  // A null component is accepted; such an environment can still run scripts.
  ASSERT_NE(host.CreateLuaSciptEnv("one", nullptr), nullptr);
  ASSERT_NE(host.CreateLuaSciptEnv("two", nullptr), nullptr);
  // A taken name is refused with an Error line and the first environment stays, as the later runs
  // in "one" show.
  EXPECT_EQ(host.CreateLuaSciptEnv("one", keeper), nullptr);

  EXPECT_TRUE(host.ExecuteLua("ui", "Scripts/Greet"));
  EXPECT_TRUE(host.ExecuteLua("one", "Scripts/SetSecret"));
  EXPECT_TRUE(host.ExecuteLua("one", "Scripts/ShowSecret"));
  EXPECT_TRUE(host.ExecuteLua("two", "Scripts/ShowSecret"));
  EXPECT_TRUE(w.Run("game.log('secret ' .. tostring(secret))"));
  EXPECT_FALSE(host.ExecuteLua("two", "Scripts/Breaks"));
  // The refusal comes first because it happened before any script ran. A chunk's error names the
  // environment it ran in, here "two".
  EXPECT_EQ(w.Texts(), (std::vector<std::string>{"exit same name one", "hello Keeper", "secret mine", "secret nil",
                                                 "secret nil", R"(lua: two: [string "two"]:1: inside)"}));
  EXPECT_EQ(w.log().Lines()[0].level, engine::LogLevel::Error);
}

// The environment and the script can each be missing, with different lines. An absent script gives
// two Error lines; an unknown environment gives one Info line, both for running in it and for
// disposing of it.
TEST(LuaMgr, MissingNamesAndScriptsAreLoggedAndRunNothing) {
  ScriptWorld w(Files{{"Resources/Scripts/Mark.lua", "game.log('ran')"}});
  LuaMgr& host = *LuaMgr::Instance();
  ASSERT_NE(host.CreateLuaSciptEnv("env", nullptr), nullptr);
  EXPECT_FALSE(host.ExecuteLua("env", "Scripts/Absent"));
  const size_t before = w.log().Lines().size();
  host.DisposLuaScriptEnv("env");
  EXPECT_EQ(w.log().Lines().size(), before) << "disposing of an environment that exists is silent";
  // The script exists, but its environment does not, so "ran" must not appear in the log.
  EXPECT_FALSE(host.ExecuteLua("env", "Scripts/Mark"));
  host.DisposLuaScriptEnv("env");
  ASSERT_NE(host.CreateLuaSciptEnv("env", nullptr), nullptr) << "a disposed name is free again";
  const std::vector<std::pair<engine::LogLevel, std::string>> expected = {
      {engine::LogLevel::Error, "Load Fail Scripts/Absent"},
      {engine::LogLevel::Error, "Script is null Scripts/Absent"},
      {engine::LogLevel::Info, "not exit env"},
      {engine::LogLevel::Info, "not exit env"}};
  const auto lines = w.log().Lines();
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].level, expected[i].first) << i;
    EXPECT_EQ(lines[i].text, expected[i].second) << i;
  }
}

// The environment outlives the component it was made for. Its handle then reports alive as false
// and name as nil instead of reaching the destroyed object. The script uses tostring because
// joining nil to a string would raise an error.
TEST(LuaMgr, SelfNoticesItsComponentIsGone) {
  ScriptWorld w(Files{{"Resources/Scripts/Look.lua", "game.log(tostring(self.alive) .. ' ' .. tostring(self.name))"}});
  LuaMgr& host = *LuaMgr::Instance();
  engine::GameObject& holder = w.world().engine().CreateObject("Holder");
  ASSERT_NE(host.CreateLuaSciptEnv("env", holder.AddComponent<Keeper>()), nullptr);
  EXPECT_TRUE(host.ExecuteLua("env", "Scripts/Look"));
  // Destroys the object at once, so the next run already meets the dead handle without a frame in
  // between.
  w.world().engine().DestroyImmediate(holder);
  EXPECT_TRUE(host.ExecuteLua("env", "Scripts/Look"));
  EXPECT_EQ(w.Texts(), (std::vector<std::string>{"true Holder", "false nil"}));
}

// Two separate limits: Endless uses no memory and hits the instruction budget, while Bomb keeps
// strings of at least 4096 bytes, so at most 1024 of them fit below 4194304. Both run in the same
// environment, which shows that a stopped script does not spoil it for the next.
TEST(LuaMgr, RunawayScriptsAreStoppedAndTheGameGoesOn) {
  ScriptWorld w(
      {{"Resources/Scripts/Endless.lua", "while true do end"},
       {"Resources/Scripts/Bomb.lua", "local t = {} while true do t[#t + 1] = string.rep('x', 4096) .. #t end"}});
  LuaMgr& host = *LuaMgr::Instance();
  ASSERT_NE(host.CreateLuaSciptEnv("env", nullptr), nullptr);
  EXPECT_FALSE(host.ExecuteLua("env", "Scripts/Endless"));
  w.world().Step(2);
  EXPECT_FALSE(host.ExecuteLua("env", "Scripts/Bomb"));
  w.world().Step(2);
  EXPECT_TRUE(w.Run("game.log('still scripting')"));
  EXPECT_EQ(w.Texts(),
            (std::vector<std::string>{"lua: env stopped: instruction budget of 10000000 instructions exceeded",
                                      "lua: env stopped: memory cap of 4194304 bytes reached", "still scripting"}));
  // Two steps after each stopped script: no frame was lost.
  EXPECT_EQ(w.world().engine().time().FrameCount(), 4u);
}

// The same chunk runs twice and sees the new name, so the profile is read at the time of the call.
// An unset name arrives as nil, not as an empty string.
TEST(LuaMgr, ScriptsReadTheProfile) {
  ScriptWorld w(Files{});
  PlayerData& profile = *PlayerData::Instance();
  profile.SetScore(1234);
  profile.SetHightCount(77);
  LuaMgr::Instance();
  w.log().Clear();
  const char* show = "local p = game.profile() game.log(p.score .. ' ' .. p.bestSize .. ' ' .. tostring(p.nickName))";
  profile.SetNickName(std::nullopt);
  EXPECT_TRUE(w.Run(show));
  profile.SetNickName("Rex");
  EXPECT_TRUE(w.Run(show));
  EXPECT_EQ(w.Texts(), (std::vector<std::string>{"1234 77 nil", "1234 77 Rex"}));
}

// 86400 * 365 seconds is midnight on 1 January 1971, as 1970 was no leap year; 120 steps add two
// seconds, giving 31536002.
TEST(LuaMgr, ScriptsOfAPinnedEngineSeeItsCalendarAndGameClock) {
  ScriptWorld w(Files{{"Resources/Lua/when.lua", "game.log(os.date('!%Y-%m-%d') .. ' ' .. os.time())"}});
  // Pin and steps come before Instance(), since when.lua reads the clock during the hot fix there.
  w.world().engine().Install(std::make_unique<engine::LuaWorldPin>(
      engine::LuaWorldPin{.epochSeconds = 86400 * 365, .utcOffsetSeconds = 0, .randomSeed = 7, .elapsed = {}}));
  w.world().Step(120);
  LuaMgr::Instance();
  EXPECT_EQ(w.Texts(), (std::vector<std::string>{"Hot Fix when", "1971-01-01 31536002"}))
      << "the calendar starts at the pin and runs with the game's two seconds";
}

TEST(LuaMgr, ATableWhoseKeysShareOneHashChainCannotGrowToASlowRehash) {
  // Multiples of a table's hash size minus one all land in one chain; the rehash into that size walks
  // the chain once per key. With 2^16 of them it is one instruction of seconds; it must not fit.
  ScriptWorld w(Files{});
  LuaMgr::Instance();
  w.log().Clear();
  // m is 2^17 - 1, and the loop goes one past 2^16, because that key is the one that would need
  // 2^17 slots. The memory cap has to stop the table before then.
  EXPECT_FALSE(w.Run("local t = {} local m = (1 << 17) - 1 for i = 1, (1 << 16) + 1 do t[i * m] = true end"));
  EXPECT_EQ(w.Texts(), std::vector<std::string>{"lua: probe stopped: memory cap of 4194304 bytes reached"});
  // The counterpart: 20000 small tables stay under the same cap, and the state still works after
  // the failure above.
  EXPECT_TRUE(w.Run("local t = {} for i = 1, 20000 do t[i] = {i} end game.log('a script of ordinary size fits')"));
}

}  // namespace
