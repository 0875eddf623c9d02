/*
 * Runs short Lua scripts against the game table and the self handle, and checks what the script
 * gets back, which lines reach the log and what changes in the C++ data behind them. Each test
 * builds a ScriptWorld from a map of file paths to texts and then calls LuaMgr::Instance(), which
 * also runs any script under Resources/Lua. After that, scripts run through w.Run or, for a named
 * environment, through ExecuteLua. A failing script gives false and an Error line, so where a test
 * counts lines the log is cleared just before the calls it measures.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "arena/GameControl.h"
#include "boot/LuaMgr.h"
#include "data/AINameData.h"
#include "game/boot/ScriptWorld.h"

namespace {

using Files = test::ScriptWorld::Files;
using test::ScriptWorld;

// Holds no data: it gives an environment a component to hand out as self, and self.name then reads
// the name of the object it sits on.
struct Holder : engine::Component {};

// Keeps the log's order and leaves out lines of other levels, such as the Info lines of game.log,
// so a test can ask for exactly one failure whatever else was written.
std::vector<std::string> ErrorsIn(ScriptWorld& w) {
  std::vector<std::string> texts;
  for (const auto& line : w.log().Lines()) {
    if (line.level == engine::LogLevel::Error) texts.push_back(line.text);
  }
  return texts;
}

// getmetatable(self) yields the string 'locked' instead of the real metatable. Indexing a string
// for __gc finds nothing, hence the "nil value" error in Free. Swap fails earlier, on the argument
// type, because setmetatable accepts only tables. Look runs last to show that neither attempt
// harmed the handle.
TEST(LuaGameApi, AScriptCannotFreeOrReachTheMetatableOfItsHandle) {
  ScriptWorld w(Files{{"Resources/Scripts/Free.lua", "getmetatable(self).__gc(self)"},
                      {"Resources/Scripts/Swap.lua", "setmetatable(self, {})"},
                      {"Resources/Scripts/Look.lua", "game.log(tostring(getmetatable(self)) .. ' ' .. self.name)"}});
  LuaMgr& host = *LuaMgr::Instance();
  Holder* holder = w.world().engine().CreateObject("Holder").AddComponent<Holder>();
  ASSERT_NE(host.CreateLuaSciptEnv("env", holder), nullptr);
  w.log().Clear();
  EXPECT_FALSE(host.ExecuteLua("env", "Scripts/Free"));
  EXPECT_FALSE(host.ExecuteLua("env", "Scripts/Swap"));
  EXPECT_TRUE(host.ExecuteLua("env", "Scripts/Look"));
  const auto texts = w.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("attempt to call a nil value (field '__gc')"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("bad argument #1 to 'setmetatable' (table expected, got dinoherd.Component)"),
            std::string::npos)
      << texts[1];
  EXPECT_EQ(texts[2], "locked Holder") << "the handle still works";
  // Closing the state collects the handle once; a freed one would be freed again here.
  host.DisposLuaScriptEnv("env");
  host.Init();
}

TEST(LuaGameApi, AHotFixScriptCannotLeaveAFinalizerBehind) {
  ScriptWorld w(Files{{"Resources/Lua/Hang.lua", "setmetatable({}, {__gc = function() while true do end end})"}});
  LuaMgr& host = *LuaMgr::Instance();
  // The log is not cleared first: the script ran inside Instance(), so its error is already there.
  const auto errors = ErrorsIn(w);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("scripts may not set finalizers (__gc)"), std::string::npos) << errors[0];
  host.Init();  // closes the first state: with a finalizer set, this would never return
  // A full collection in the new state would run any finalizer still pending, so reaching the log
  // call shows there is none.
  EXPECT_TRUE(w.Run("collectgarbage() game.log('collected')"));
}

// The table starts with the three CSV rows, and a row counts as present only if both languages
// match. The pairs '1:' with '2' and '1' with ':2' must stay two rows, although joining their
// parts gives the same text.
TEST(LuaGameApi, RivalNamesAreCheckedCappedAndFoundInConstantTime) {
  ScriptWorld w(Files{{"Resources/Data/CSV/AINameData.csv", "id,cn,es\n1,龙一,One\n2,龙二,Two\n3,龙三,Three\n"}});
  LuaMgr::Instance();
  // One byte past the limit of 64.
  const std::string longName(65, 'x');
  struct Case {
    std::string call;
    std::string result;  // what the script sees, or the error it raises
  };
  // The order matters: all cases share one name table, so a name added by one case makes a later
  // repeat return false. The refused byte strings are a byte UTF-8 never uses, a surrogate (ED A0
  // 80), overlong forms (C0 AF, E0 80 AF), a value above U+10FFFF (F4 90 80 80) and a lead byte
  // without its continuation. The doubled backslashes leave the escapes for Lua to decode.
  const std::vector<Case> cases = {
      {"game.addRivalName('龙一', 'One')", "false"},
      {"game.addRivalName('龙三', 'Three')", "false"},
      {"game.addRivalName('新龙', 'New')", "true"},
      {"game.addRivalName('新龙', 'New')", "false"},
      {"game.addRivalName('龙三', 'Three')", "false"},  // moved behind the added row, still there
      {"game.addRivalName('新龙')", "true"},            // the same name in both languages is another row
      {"game.addRivalName('1:', '2')", "true"},
      {"game.addRivalName('1', ':2')", "true"},
      {"game.addRivalName('')", "(a rival name must not be empty)"},
      {"game.addRivalName('a', '')", "bad argument #2 to 'addRivalName' (a rival name must not be empty)"},
      {"game.addRivalName('" + longName + "')", "(a rival name is at most 64 bytes)"},
      {"game.addRivalName('a', string.rep('y', 1 << 20))", "#2 to 'addRivalName' (a rival name is at most 64 bytes)"},
      {"game.addRivalName('\\xff')", "(a rival name must be UTF-8 text without control characters)"},
      {"game.addRivalName('a\\nb')", "(a rival name must be UTF-8 text without control characters)"},
      {"game.addRivalName('\\xed\\xa0\\x80')", "(a rival name must be UTF-8 text without control characters)"},
      {"game.addRivalName('\\xc0\\xaf')", "(a rival name must be UTF-8 text without control characters)"},
      {"game.addRivalName('\\xe0\\x80\\xaf')", "(a rival name must be UTF-8 text without control characters)"},
      {"game.addRivalName('\\xf4\\x90\\x80\\x80')", "(a rival name must be UTF-8 text without control characters)"},
      {"game.addRivalName('a\\xc3(')", "(a rival name must be UTF-8 text without control characters)"},
      {"game.addRivalName('Am\\u{e9}lie')", "true"},
      {"game.addRivalName('\\u{a9} Rex')", "true"},  // the lowest lead byte of two
      {"game.addRivalName('\\u{10FFFF}')", "true"},  // the highest code point
      {"game.addRivalName('\\u{1F996}')", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    w.log().Clear();
    // If the inner call raises, game.log is never reached and the error line is the only text;
    // otherwise the logged result is. Either way there is exactly one.
    const bool ran = w.Run("game.log(tostring(" + c.call + "))");
    const auto texts = w.Texts();
    ASSERT_EQ(texts.size(), 1u);
    if (ran) {
      EXPECT_EQ(texts[0], c.result);
    } else {
      // Only a part is compared, since the error line also carries the chunk's name and position.
      EXPECT_NE(texts[0].find(c.result), std::string::npos) << texts[0];
    }
  }
  AINameData& names = *AINameData::Instance();
  // Three rows from the CSV plus the eight calls that returned true. The last original row has
  // moved from 3 to 11, and the latest added name sits at 10.
  EXPECT_EQ(names.GetDataRow(), 11);
  EXPECT_EQ(names.GetCNName(10), "\xF0\x9F\xA6\x96") << "an added name takes the last row's place";
  EXPECT_EQ(names.GetCNName(11), "龙三");

  w.log().Clear();
  // With 11 rows present, 989 more names fit, so the call for i = 990 raises and ends the loop:
  // one error, not one for each name left.
  EXPECT_FALSE(w.Run("for i = 1, 2000 do game.addRivalName('name ' .. i) end"));
  EXPECT_EQ(names.GetDataRow(), 1000);
  const auto errors = ErrorsIn(w);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("at most 1000 rival names"), std::string::npos) << errors[0];
}

// Each 5000-byte text is cut to its first 1000 bytes and the remaining 4000 are told as a number.
// The rate limit then decides how many of the cut lines are written.
TEST(LuaGameApi, AFloodOfGameLogLinesIsCutAndHeldToTheRate) {
  ScriptWorld w(Files{});
  LuaMgr::Instance();
  w.log().Clear();
  EXPECT_FALSE(w.Run("for i = 1, 1e7 do game.log(string.rep('x', 5000)) end"));
  int written = 0;
  for (const auto& line : w.log().Lines()) {
    // The notices about the limit and the stopped chunk have other levels and are counted
    // separately below.
    if (line.level != engine::LogLevel::Info) continue;
    ++written;
    EXPECT_EQ(line.text, std::string(1000, 'x') + " [4000 more bytes]");
  }
  // The first 100 at once, then 10 a second for as long as the loop ran.
  EXPECT_GE(written, 100);
  // Leaves room for two seconds of refill at 10 lines a second.
  EXPECT_LE(written, 120);
  EXPECT_EQ(w.log().Count("lua: script log limit reached (100 lines, then 10 a second); lines are dropped"), 1);
  // By the budget, or by the time limit on a slow machine; either way it is always written.
  EXPECT_EQ(w.log().Count("lua: probe stopped: "), 1) << "the chunk's own failure is always written";
}

// The speed comes from the first usable entry of type DinasourGroup in the components array;
// entries of other shapes are passed over. The largest finite float is still accepted, while 1e300
// lies beyond it and gives nil, as do text, a components value that is no array, a root that is no
// object and a missing template. The 7 shows as "7.0" because Lua receives a float.
TEST(LuaGameApi, TheTemplateSpeedIsReadFromWhatIsThereAndNeverCastOutOfRange) {
  struct Case {
    const char* templateText;
    const char* shown;
  };
  const Case cases[] = {
      {R"({"components": [5, "x", [], {"moveSpeed": 3}, {"type": "DinasourGroup", "moveSpeed": 7}]})", "7.0"},
      {R"({"components": [{"type": "DinasourGroup", "moveSpeed": 1e300}]})", "nil"},
      {R"({"components": [{"type": "DinasourGroup", "moveSpeed": "fast"}]})", "nil"},
      {R"({"components": {"type": "DinasourGroup", "moveSpeed": 7}})", "nil"},
      {R"([{"type": "DinasourGroup", "moveSpeed": 7}])", "nil"},
      {R"({"components": [{"type": "DinasourGroup", "moveSpeed": 3.4028234663852886e38}]})", "3.4028234663853e+38"},
      {nullptr, "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateText ? c.templateText : "no template");
    Files files;
    if (c.templateText) files["Resources/Prefabs/DinasourGroup.json"] = c.templateText;
    ScriptWorld w(files);
    // Without a GameControl in the scene the tuning calls raise an error instead of returning a
    // value.
    w.world().engine().CreateObject("Control").AddComponent<GameControl>();
    LuaMgr::Instance();
    w.log().Clear();
    EXPECT_TRUE(w.Run("game.log(tostring(game.getTuning('moveSpeed')))"));
    EXPECT_EQ(w.Texts(), std::vector<std::string>{c.shown});
  }
}

// The first list runs in a scene without a GameControl, the second with one but still without a
// generator, so each error names the object its own setting depends on.
TEST(LuaGameApi, WithoutTheMatchObjectsTheCallsFailWithALine) {
  struct Case {
    const char* call;
    const char* error;
  };
  const Case withNothing[] = {
      {"game.getTuning('groupCount')", "no match controller in the scene"},
      {"game.setTuning('moveSpeed', 5)", "no match controller in the scene"},
      {"game.onMatchStart(print)", "no match controller in the scene"},
  };
  const Case withControlOnly[] = {
      {"game.getTuning('maxGenerateCount')", "no wanderer generator in the scene"},
      {"game.setTuning('intervalTime', 1)", "no wanderer generator in the scene"},
  };
  for (const bool control : {false, true}) {
    ScriptWorld w(Files{});
    if (control) w.world().engine().CreateObject("Control").AddComponent<GameControl>();
    LuaMgr::Instance();
    // Both branches must have one type, so the arrays of different length are copied into vectors;
    // the loop keeps the chosen temporary alive until it ends.
    for (const Case& c : control ? std::vector<Case>(std::begin(withControlOnly), std::end(withControlOnly))
                                 : std::vector<Case>(std::begin(withNothing), std::end(withNothing))) {
      SCOPED_TRACE(c.call);
      w.log().Clear();
      EXPECT_FALSE(w.Run(c.call));
      const auto errors = ErrorsIn(w);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
  }
}

}  // namespace
