/*
 * Runs Lua code in the game's sandbox to check two promises about its library functions: time
 * spent inside them counts toward the instruction budget, and their answers equal those of the
 * standard library. For the first, single huge calls and loops of small ones must be stopped with
 * the budget error while the state stays usable. For the second, a plain Lua state serves as the
 * reference, and each expression is evaluated in both and compared as text, errors included. The
 * last test covers finalizers, which could otherwise run script code during a collection or at
 * closing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/Deadline.h"
#include "common/EngineFixtures.h"
#include "engine/lua/LuaState.h"

#include <lua.hpp>

namespace {

// The time limit is far away: these tests are about the instruction budget, on however busy a machine.
constexpr engine::LuaLimits kTightLimits{
    .memoryBytes = 2u << 20, .instructionBudget = 1'000'000, .timeLimit = std::chrono::seconds(10)};

// Shows every result of a call, or its error, as one line; run the same way in both states.
constexpr const char* kProbe = R"(
  local function show(...)
    local out = {}
    for i = 1, select('#', ...) do
      local v = select(i, ...)
      if type(v) == 'table' then
        local parts = {}
        for k = 1, 6 do parts[k] = tostring(rawget(v, k)) end
        out[i] = 'table{' .. table.concat(parts, ',') .. '}'
      else
        out[i] = type(v) .. ':' .. tostring(v)
      end
    end
    return table.concat(out, ' ')
  end
  function probe(f) return show(pcall(f)) end
  function collect(s, p, init)
    local items = {}
    for a, b in string.gmatch(s, p, init) do
      items[#items + 1] = tostring(a) .. '/' .. tostring(b)
      if #items == 20 then break end
    end
    return table.concat(items, ';')
  end
)";

// The same expression in the game's sandbox and in a plain state with the standard libraries.
class TwoStates {
 public:
  // Ours runs under the default limits of Create, and the reference has none. The probe script is
  // loaded into both, so results are turned into text by the same Lua code, and a difference has
  // to come from the library functions.
  TwoStates() : ours_(engine::LuaState::Create()), reference_(luaL_newstate()) {
    luaL_openlibs(reference_);
    EXPECT_TRUE(ours_->Run(kProbe, "probe"));
    EXPECT_TRUE(luaL_loadbuffer(reference_, kProbe, std::strlen(kProbe), "probe") == LUA_OK &&
                lua_pcall(reference_, 0, 0, 0) == LUA_OK);
  }
  // A raw lua_State has no owner and must be closed by hand, while the sandbox state is released
  // by its shared pointer.
  ~TwoStates() { lua_close(reference_); }

  // Evaluates the expression inside probe, which catches errors with pcall, and returns the text
  // left in the global result. For example, string.rep('x', 3) gives "boolean:true string:xxx",
  // and a failing call gives "boolean:false" followed by its message. Only an expression that does
  // not compile, or an error that pcall cannot hold, ends as "chunk failed".
  std::string Ours(const std::string& expression) {
    std::string result = "no result";
    if (!ours_->Run("result = probe(function() return " + expression + " end)", "probe")) return "chunk failed";
    ours_->Protected([&](lua_State* L) {
      lua_getglobal(L, "result");
      // lua_tostring points into memory owned by Lua, so the text is copied into the C++ string
      // while the value is still on the stack.
      result = lua_tostring(L, -1);
    });
    return result;
  }
  // Does the same in the plain state. The wrapper text and the chunk name match those in Ours, so
  // that error messages with a source position come out equal as well.
  std::string Reference(const std::string& expression) {
    const std::string chunk = "result = probe(function() return " + expression + " end)";
    if (luaL_loadbuffer(reference_, chunk.data(), chunk.size(), "probe") != LUA_OK ||
        lua_pcall(reference_, 0, 0, 0) != LUA_OK) {
      // A failed load or call leaves its error message on the stack. This state lives through
      // thousands of expressions, so each path has to leave the stack as it found it.
      lua_pop(reference_, 1);
      return "chunk failed";
    }
    lua_getglobal(reference_, "result");
    std::string result = lua_tostring(reference_, -1);
    // The pop must come after the copy above, because once the value is off the stack Lua no
    // longer guarantees the pointer.
    lua_pop(reference_, 1);
    return result;
  }

 private:
  std::shared_ptr<engine::LuaState> ours_;
  lua_State* reference_;
};

class CountedLibraryTest : public ::testing::Test {
 protected:
  // Collects the text of the Error lines only, so that lines of other levels cannot upset an exact
  // comparison.
  std::vector<std::string> ErrorTexts() {
    std::vector<std::string> texts;
    for (const auto& line : world_.log().Lines()) {
      if (line.level == engine::LogLevel::Error) texts.push_back(line.text);
    }
    return texts;
  }

  test::FixtureWorld world_;
  test::Deadline deadline_;
};

// The inputs are small but ask for enormous work. With __index = rawlen each element reads as 0,
// and with __newindex = rawequal each store is thrown away, so a sort of 1 << 30 entries needs
// neither memory nor Lua instructions. The patterns with twenty repeated items backtrack through a
// vast number of splits. The plain search tries 1 << 18 starting places and can compare about 1 <<
// 18 characters at each, some 69 billion in all.
TEST_F(CountedLibraryTest, OneLongLibraryCallEndsWithTheBudgetLine) {
  // Each of these spends hours inside C functions when their loops go uncounted.
  const std::vector<std::string> calls = {
      "string.rep('', 1 << 40)",
      "string.rep('', 1 << 40, '')",
      "table.move({}, 1, 1 << 40, 2)",
      "table.concat(setmetatable({}, {__index = table.concat}), '', 1, 1 << 40)",
      "table.insert(setmetatable({}, {__len = function() return 1 << 40 end}), 1, 'x')",
      "table.remove(setmetatable({}, {__len = function() return 1 << 40 end}), 1)",
      "table.sort(setmetatable({}, {__len = function() return 1 << 30 end, __index = rawlen, __newindex = rawequal}))",
      "table.sort(setmetatable({}, {__len = function() return 1 << 30 end, __index = rawlen, __newindex = rawequal}), "
      "nil)",
      // A comparator written in C runs no instructions of its own.
      "(function() local t = {} for i = 1, 50000 do t[i] = -i end table.sort(t, rawequal) end)()",
      "string.find(string.rep('a', 5000), string.rep('a*', 20) .. 'b')",
      "string.match(string.rep('a', 5000), string.rep('a-', 20) .. 'b')",
      "string.gsub(string.rep('a', 5000), string.rep('a?', 20) .. string.rep('a', 20) .. 'b', '')",
      "(function() for _ in string.gmatch(string.rep('a', 5000), string.rep('a*', 20) .. 'b') do end end)()",
      "string.find(string.rep('(', 100000), '%b()')",
      "string.find(string.rep('a', 1 << 19), string.rep('a', 1 << 18) .. 'b', 1, true)",
      "(function() local s = string.rep('a', 1 << 19) for i = 1, 1e6 do utf8.len(s) end end)()",
      "(function() local s = string.rep('a', 1 << 14) for i = 1, 1e6 do utf8.codepoint(s, 1, -1) end end)()",
      "(function() local s = string.rep('a', 1 << 19) for i = 1, 1e6 do utf8.offset(s, 1 << 19) end end)()",
      "(function() local s = string.rep('a', 1 << 14) for i = 1, 1e6 do s:byte(1, -1) end end)()",
      "(function() local s = string.rep(' ', 1 << 19) .. '1' for i = 1, 1e6 do tonumber(s) end end)()",
      // string.format's work is the text it makes, which the memory meter counts.
      "(function() local s = string.rep('a', 1 << 19) for i = 1, 1e6 do string.format('%s', s) end end)()",
      "(function() local f = string.rep('%%', 1 << 18) for i = 1, 1e6 do string.format(f) end end)()",
      "(function() local s = string.rep('a', 1 << 16) for i = 1, 1e6 do string.format('%q', s) end end)()",
      "(function() local keep = {} for i = 1, 20000 do keep[i] = {} end for i = 1, 1e6 do collectgarbage() end end)()",
  };
  // One state serves the whole list, so each call also shows that the one before it left the state
  // in order.
  auto lua = engine::LuaState::Create(kTightLimits);
  ASSERT_NE(lua, nullptr);
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    // Lines from the previous call are dropped, since the check below expects exactly one error.
    world_.log().Clear();
    // The assignment turns the expression into a statement, which Lua requires. The chunk name
    // "long" comes back in the expected message.
    EXPECT_FALSE(lua->Run("local _ = " + call, "long"));
    EXPECT_EQ(ErrorTexts(),
              std::vector<std::string>{"lua: long stopped: instruction budget of 1000000 instructions exceeded"});
    // A short script must pass right after the stop: the budget starts afresh with each Run, and
    // the library still works.
    EXPECT_TRUE(lua->Run("assert(string.rep('ab', 2) == 'abab')", "after"));
  }
}

// Guards against a meter that charges in batches and forgets the rest. A call whose work stays
// below one batch would then be free, and a loop of such calls would be charged for little more
// than its own instructions.
TEST_F(CountedLibraryTest, ManySmallCallsAddUpToTheBudget) {
  // Each call costs about 400 steps, too few to fill a batch of the meter: what is left over at the
  // end of a call counts all the same, so the loop ends after some 2,500 calls, not 100,000.
  const std::vector<std::string> calls = {
      "string.find(s, 'abc', 1, true)",
      "string.find(long, 'x', 1, true)",
      "string.find(short, 'b*c')",
      "string.match(short, 'b*c')",
      "string.gsub(short, 'b*c', '')",
      "for _ in string.gmatch(short, 'b*c') do end",
      "table.concat(list)",
      "table.move(list, 1, 100, 1, {})",
      "table.insert(list, 1, 'x') table.remove(list, 1)",
      "string.match(s, '[ab]*')",
      "s:byte(1, -1)",
      "utf8.codepoint(s, 1, -1)",
      "string.rep('', 8000)",
  };
  auto lua = engine::LuaState::Create(kTightLimits);
  ASSERT_NE(lua, nullptr);
  for (const std::string& call : calls) {
    SCOPED_TRACE(call);
    // The loop never ends by itself, so only a limit can make Run return false. The counter n is a
    // global and goes up before the call, which lets it be read after the chunk has been stopped.
    // The setup runs inside the same chunk, so its cost is part of the budget too, and list starts
    // again with 100 entries for each case.
    EXPECT_FALSE(
        lua->Run("s = string.rep('ab', 400) short = string.rep('ab', 100) long = string.rep('a', 40000) list = {} "
                 "for i = 1, 100 do list[i] = 'x' end n = 0 while true do n = n + 1 " +
                     call + " end",
                 "loop"));
    lua_Integer calls = 0;
    ASSERT_TRUE(lua->Protected([&](lua_State* L) {
      lua_getglobal(L, "n");
      calls = lua_tointeger(L, -1);
    }));
    // The lower bound catches overcharging: 100 calls or fewer would mean some 10,000 steps for
    // each.
    EXPECT_GT(calls, 100);
    // The upper bound catches work that goes uncounted: 10,000 calls within 1,000,000 steps would
    // mean only 100 steps for each, loop included.
    EXPECT_LT(calls, 10000);
  }
}

// No expected values are written down; the plain library supplies them. The list leans toward
// edges: positions that are zero, negative or past the end, empty ranges, wrong argument types,
// metamethods, and indexes near math.maxinteger, where careless arithmetic would overflow. Since
// the probe shows the error text, a refusal has to use the same words as the library, not merely
// fail.
TEST_F(CountedLibraryTest, CountedFunctionsAnswerAsTheLibraryDoes) {
  const std::vector<std::string> expressions = {
      // table
      "table.concat({1, 2, 'x'}, '-')",
      "table.concat({1, 2, 3}, ', ', 2, 3)",
      "table.concat({}, 'x')",
      "table.concat({1, {}, 3})",
      "table.concat({1, 2}, nil, 3, 2)",
      "table.concat(5)",
      "table.concat({'a'}, {})",
      "table.concat(setmetatable({}, {__index = function(_, k) return 'v' .. k end, __len = function() return 3 end}))",
      "(function() local t = {1, 2, 3} table.insert(t, 'x') table.insert(t, 1, 'y') return t end)()",
      "table.insert({1}, 5, 'x')",
      "table.insert({}, 1, 2, 3)",
      "table.insert(nil, 1)",
      "table.insert({1, 2}, 0, 'x')",
      "(function() local t = {1, 2} table.insert(t, 3, 'x') return t end)()",
      "(function() local t = {1, 2, 3} return table.remove(t, 1), t end)()",
      "table.remove({})",
      "table.remove({}, 0)",
      "table.remove({1, 2}, 5)",
      "table.remove({1, 2, 3}, 4)",
      "table.remove({1, 2}, -1)",
      "(function() local t = {1, 2, 3} return table.remove(t), t end)()",
      "table.unpack({1, 2, 3})",
      "table.unpack({1, 2, 3}, 2)",
      "table.unpack({1, 2, 3}, -1, 1)",
      "table.unpack({}, 1, 0)",
      "table.unpack({1, 2}, 1, 1e8)",
      "table.unpack({1, 2}, 'x')",
      "table.unpack(setmetatable({}, {__len = function() return 2 end, __index = function(_, k) return k * 10 end}))",
      "table.move({1, 2, 3}, 1, 3, 2)",
      "table.move({1, 2, 3}, 2, 3, 1)",
      "table.move({1, 2, 3}, 1, 3, 1, {})",
      "table.move({1, 2}, 1, math.maxinteger, 2)",
      "table.move({}, -1, math.maxinteger, 1)",
      "table.move(1, 1, 1, 1)",
      "table.move({1}, 1, 'x', 1)",
      "table.move({1, 2}, 3, 1, 1)",
      "(function() local t = {3, 1, 2} table.sort(t) return t end)()",
      "(function() local t = {5, 3, 8, 1} table.sort(t, function(a, b) return a > b end) return t end)()",
      "table.sort({3, 'a'})",
      "table.sort({1, 2, 3}, 5)",
      "table.sort(7)",
      "table.sort({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, function(a, b) return true end)",
      // string and utf8
      "string.rep('ab', 3, ',')",
      "string.rep('x', 0)",
      "string.rep('x', -1)",
      "string.rep('x', 1 << 40)",
      "string.rep()",
      "string.rep('x', 2.5)",
      "('x'):rep(3)",
      "('x'):rep()",
      "string.byte('hello', 1, -1)",
      "string.byte('hello', 10)",
      "string.byte('')",
      "string.byte('abc', -2)",
      "('abc'):byte(0)",
      "string.byte('abc', 1, 'z')",
      "utf8.len('h\\u{e9}llo')",
      "utf8.len('\\xff')",
      "utf8.len('abc', 5)",
      "utf8.len('abc', 1, 5)",
      "utf8.codepoint('h\\u{e9}', 1, -1)",
      "utf8.codepoint('abc', 0)",
      "utf8.codepoint('\\xff')",
      "utf8.codepoint('abc', 1, 9)",
      "utf8.offset('h\\u{e9}llo', 3)",
      "utf8.offset('h\\u{e9}llo', -1)",
      "utf8.offset('\\u{e9}', 1, 2)",
      "utf8.offset('abc', 1, 10)",
      "utf8.offset('abc')",
      // base
      "tonumber('0x10')",
      "tonumber('10', 2)",
      "tonumber('z', 36)",
      "tonumber('1', 99)",
      "tonumber(10, 16)",
      "tonumber()",
      "tonumber('  12  ')",
      "tonumber(nil)",
      "collectgarbage('count') > 0",
      "collectgarbage('isrunning')",
      "collectgarbage('nonsense')",
      "collectgarbage('step')",
      "collectgarbage()",
      "getmetatable(setmetatable({}, {__index = {a = 1}})).__index.a",
      "setmetatable({}, 5)",
      "setmetatable(5, {})",
      "setmetatable(setmetatable({}, {__metatable = 'x'}), {})",
      "setmetatable({}, nil)",
      "getmetatable(setmetatable({}, {x = 1}, 'extra')).x",
      "select('#', setmetatable({}, {}, 1, 2))",
      "load(5)",
      "load('return 1 +')",
      "load('return 6 * 7')()",
      "load('return x', 'name', 't', {x = 3})()",
      "load(string.dump(print), 'bin', 'b')",
      // patterns
      "string.find('abc', 'b', 1, true)",
      "string.find('a.b', '.', 1, true)",
      "string.find('abc', '')",
      "string.find('abc', '', 10)",
      "string.find('abc', 'c', -1)",
      "string.find('abc', 'x', 1, true)",
      "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
      "string.match('  trim  ', '^%s*(.-)%s*$')",
      "string.gsub('hello world', 'o', '0')",
      "string.gsub('hello', '', '-')",
      "string.gsub('abc', '%w', '%0%0')",
      "string.gsub('abc', '(%w)', '%2')",
      "string.gsub('abc', 'b', '%x')",
      "string.gsub('abc', '%w', {a = 1, b = true})",
      "string.gsub('abc', '%w', function(c) return c:upper() end, 2)",
      "string.gsub('abc', '.', {a = 'x'})",
      "string.gsub('abc', 'x*', '-')",
      "string.gsub('abc', 'b', 5)",
      "string.gsub('abc', 'b')",
      "string.gsub('abc', '^a', 'A')",
      "string.gsub('abc', '()', '%1')",
      "string.gsub('a b', '%s', '%%')",
      "collect('one two  three', '%a+')",
      "collect('k=v, a=b', '(%w+)=(%w+)')",
      "collect('abc', '')",
      "collect('abc', '.', 2)",
      "collect('abc', '.', 10)",
      "collect('aaa', 'a*')",
      "string.find('f(a(b)c)', '%b()')",
      "string.find('THE (quick) fox', '%f[%a]%a+', 5)",
      "string.find('abc', '[a')",
      "string.find('abc', '%')",
      "string.find('abc', '(()')",
      "string.find('abc', '%1')",
      "string.match('abc', '())')",
      "string.find('aaa', string.rep('a?', 300))",
      "string.find('abc', string.rep('(a)', 33))",
      "string.match('hello', '()ll()')",
      "string.find(string.rep('a', 10), '^a-b')",
      "string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')",
      "string.find('a\\0b', '\\0', 1, true)",
      "string.find('a\\0b', '%z')",
      "string.match('x', '[%a-z]')",
      "string.match('-', '[a-]')",
      "string.match(']', '[]]')",
      "string.match('^', '[%^]')",
      "string.match('abcabc', '(a)(b)c%1%2')",
      "string.match('abab', '(ab)%1')",
      "string.find('xaa', '(a)%1$')",
      "string.match('aba', '(ab)%1')",
      "string.match('x', '%f[x')",
      "string.match('abc', '%bx')",
      "string.find('abc', 'b', 2.5)",
      "string.match('the end', '%w+$')",
      "string.find('a$b', '$b')",
      "string.match('  x', '^(%s*)$')",
      "string.rep('', 1 << 40, 'x')",
      "string.rep('x', 1 << 40, '')",
      "collect('abc', '', 10)",
      "collect('abc', 'x*', 10)",
      "collect('abc', 'x*', 4)",
      "collect('abc', 'x*', -1)",
      "table.move({1}, 1, 1, math.maxinteger)[math.maxinteger]",
      "table.move({1}, 1, 2, math.maxinteger)",
      "utf8.offset('', -1)",
      "utf8.offset('', 1)",
      "utf8.offset('abc', -1)",
      "utf8.offset('abc', 0, 4)",
  };
  // The same two states are used for the whole list. Each expression overwrites the global result,
  // and the probe catches its errors, so a failing case does not disturb the next.
  TwoStates states;
  for (const std::string& expression : expressions) {
    // As an example, string.gsub('hello world', 'o', '0') must read "boolean:true string:hell0
    // w0rld number:2" on both sides, so the number of results and their types are compared along
    // with the values.
    EXPECT_EQ(states.Ours(expression), states.Reference(expression)) << expression;
  }
}

TEST_F(CountedLibraryTest, RandomPatternsMatchAsTheLibraryMatches) {
  // Whole items are mixed with lone brackets, parentheses and percent signs, so many of the
  // patterns are malformed. These are wanted too, because both sides must then give the same
  // error.
  const std::vector<std::string> atoms = {"a", "b", ".",  "%a", "%d",   "%s",     "%w", "[ab]", "[^a]", "[a-c]",
                                          "(", ")", "()", "%1", "%b()", "%f[%w]", "^",  "$",    "*",    "+",
                                          "-", "?", "%",  "[",  "]",    "%A",     "1",  " ",    "[%d]", "%%"};
  // The letters are chosen to meet the atoms: a and b for the literals and back references,
  // parentheses for %b(), and a space, a digit and a dash for the classes.
  const std::string letters = "ab(c) 1-";
  // The fixed seed repeats the same cases from run to run with one standard library. The
  // distributions are not specified exactly by the C++ standard, so another library may draw other
  // cases.
  std::mt19937 random(20240605);
  TwoStates states;
  // 1500 rounds with four expressions each make 6000 comparisons.
  for (int round = 0; round < 1500; ++round) {
    std::string pattern;
    // The count is drawn once, when the loop starts: one to six atoms. The subject below has zero
    // to ten letters, so the empty string is covered.
    for (int n = std::uniform_int_distribution<int>(1, 6)(random); n > 0; --n) {
      pattern += atoms[std::uniform_int_distribution<size_t>(0, atoms.size() - 1)(random)];
    }
    std::string subject;
    for (int n = std::uniform_int_distribution<int>(0, 10)(random); n > 0; --n) {
      subject += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(random)];
    }
    // Neither list holds a quote or a backslash, so the texts can stand between quotes without
    // escaping. An added atom or letter must keep to that.
    const std::string args = "'" + subject + "', '" + pattern + "'";
    // The four forms reach the matcher by different ways: a search, a match that starts at
    // position 2, a replacement and an iteration. The replacement '<%0>' marks what was matched
    // and where: 'ab' with the pattern 'a' gives '<a>b' and 1.
    for (const std::string& expression : {"string.find(" + args + ")", "string.match(" + args + ", 2)",
                                          "string.gsub(" + args + ", '<%0>')", "collect(" + args + ")"}) {
      // Stops at the first difference and prints the expression, which is enough to repeat the
      // case by hand.
      ASSERT_EQ(states.Ours(expression), states.Reference(expression)) << expression;
    }
  }
}

// A finalizer would run at a moment the script does not choose, such as during a collection or
// while the state closes. The sandbox therefore refuses a metatable that already holds __gc when
// setmetatable is called, whatever its value: even false is refused, since Lua looks only at
// whether the field is present.
TEST_F(CountedLibraryTest, ScriptsCannotSetFinalizersAndClosingEnds) {
  auto lua = engine::LuaState::Create(kTightLimits);
  ASSERT_NE(lua, nullptr);
  const std::string refused = "bad argument #2 to 'setmetatable' (scripts may not set finalizers (__gc))";
  for (const char* source : {"setmetatable({}, {__gc = function() while true do end end})",
                             "setmetatable({}, {__gc = false})", "local mt = {__gc = print} setmetatable({}, mt)"}) {
    SCOPED_TRACE(source);
    world_.log().Clear();
    EXPECT_FALSE(lua->Run(source, "chunk"));
    // This has to be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(ErrorTexts().size(), 1u);
    EXPECT_NE(ErrorTexts()[0].find(refused), std::string::npos) << ErrorTexts()[0];
  }
  // A __gc added after setmetatable marks nothing for finalizing, as the language defines.
  EXPECT_TRUE(
      lua->Run("local mt = {} local t = setmetatable({}, mt) mt.__gc = function() while true do end end "
               "t = nil collectgarbage()",
               "late"));
  // From here the log shows only what closing the state adds.
  world_.log().Clear();
  // Dropping the last pointer closes the state, and closing runs the finalizers still pending. Had
  // the endless function above been registered, it would have its turn here at the latest.
  lua.reset();
  EXPECT_TRUE(ErrorTexts().empty());
}

}  // namespace
