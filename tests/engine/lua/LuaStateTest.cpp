/*
 * Runs Lua scripts and host callbacks through engine::LuaState and judges the outcome twice: by
 * the bool that Run, Call, CallEach, Protected or Pin returns, and by the exact lines that reach
 * the log of the fixture's world. Tests build states of their own, usually with the small limits,
 * so a script stopped in one test leaves nothing behind for another. Log lines pile up until Clear
 * is called, so a test that checks several cases clears the log before each. The two fake clocks
 * live in file-level variables, which a test sets before it creates the state that reads them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/Deadline.h"
#include "common/EngineFixtures.h"
#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaState.h"

#include <lua.hpp>

namespace {

using Clock = engine::LuaLimits::Clock;
using namespace std::chrono_literals;

// The time limit is far away: these tests are about the instruction budget, on however busy a machine.
constexpr engine::LuaLimits kSmallLimits{
    .memoryBytes = 2u << 20, .instructionBudget = 1'000'000, .timeLimit = std::chrono::seconds(10)};

// A clock the test moves by hand.
Clock::time_point handClock{};
// Time stands still until a test changes handClock, so the time a state sees pass is exactly what
// the test added.
Clock::time_point HandClock() { return handClock; }
// A clock that moves one millisecond each time it is read.
int64_t tickingMs = 0;
// The increment comes first, so after a reset to 0 the first reading is 1 ms. Time passes with the
// number of readings and not with the speed of the machine, which makes time limits repeatable.
Clock::time_point TickingClock() { return Clock::time_point(std::chrono::milliseconds(++tickingMs)); }

class LuaStateTest : public ::testing::Test {
 protected:
  // ASSERT_NE cannot be used in a function that returns a value, so a failed creation is only
  // recorded here and the null pointer still goes back to the caller.
  std::shared_ptr<engine::LuaState> NewState(engine::LuaLimits limits = kSmallLimits) {
    auto state = engine::LuaState::Create(limits);
    EXPECT_NE(state, nullptr);
    return state;
  }
  // Copies the texts in log order, counting from the last Clear. Comparing the whole vector
  // therefore also proves that no further error was logged.
  std::vector<std::string> ErrorTexts() {
    std::vector<std::string> texts;
    for (const auto& line : world_.log().Lines()) {
      if (line.level == engine::LogLevel::Error) texts.push_back(line.text);
    }
    return texts;
  }

  std::vector<std::string> Texts(engine::LogLevel level) {
    std::vector<std::string> texts;
    for (const auto& line : world_.log().Lines()) {
      if (line.level == level) texts.push_back(line.text);
    }
    return texts;
  }

  // Declared before the deadline, so it is destroyed after it. A state held in a local of a test
  // body is gone before either of them.
  test::FixtureWorld world_;
  test::Deadline deadline_;
};

// The absent names are pasted into scripts as Lua expressions. A name such as package.path can
// only compare equal to nil while package itself is still a table, because indexing nil would
// raise an error, so the probe also shows that the emptied tables remain.
TEST_F(LuaStateTest, NothingThatReachesOutsideTheStateIsThere) {
  auto lua = NewState();
  const std::vector<std::string> absent = {"io",
                                           "debug",
                                           "dofile",
                                           "loadfile",
                                           "os.execute",
                                           "os.getenv",
                                           "os.remove",
                                           "os.rename",
                                           "os.exit",
                                           "os.tmpname",
                                           "os.setlocale",
                                           "package.loadlib",
                                           "package.searchpath",
                                           "package.path",
                                           "package.cpath",
                                           "require('os').execute"};
  for (const std::string& name : absent) {
    EXPECT_TRUE(lua->Run("assert(" + name + " == nil)", "probe")) << name << " is reachable";
  }
  const std::vector<std::string> present = {"os.time",      "os.clock",   "os.date",   "string.format",
                                            "table.concat", "math.floor", "utf8.char", "coroutine.wrap",
                                            "require",      "load",       "pcall",     "setmetatable"};
  for (const std::string& name : present) {
    EXPECT_TRUE(lua->Run("assert(type(" + name + ") == 'function')", "probe")) << name << " is missing";
  }
  // The probes must have logged nothing, or the count of three below would not belong to the three
  // failing scripts alone.
  EXPECT_TRUE(ErrorTexts().empty());

  EXPECT_FALSE(lua->Run("io.open('/tmp/dinoherd-lua-probe', 'w')", "chunk"));
  EXPECT_FALSE(lua->Run("os.execute('true')", "chunk"));
  EXPECT_FALSE(lua->Run("require('debug')", "chunk"));
  const auto errors = ErrorTexts();
  ASSERT_EQ(errors.size(), 3u);
  // The whole line is compared once to pin its layout: the prefix, the name given to Run, then
  // Lua's own message with chunk and line.
  EXPECT_EQ(errors[0], R"(lua: chunk: [string "chunk"]:1: attempt to index a nil value (global 'io'))");
  EXPECT_NE(errors[1].find("attempt to call a nil value (field 'execute')"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("module 'debug' not found"), std::string::npos) << errors[2];
}

// Plain Lua accepts binary chunks when load gets no mode or one containing 'b', so the script
// tries 'b', 'bt' and no mode at all. The module loader and Run are the two other ways in and are
// tried after it.
TEST_F(LuaStateTest, BinaryChunksAreRefusedEverywhere) {
  auto lua = NewState();
  EXPECT_TRUE(lua->Run(R"(
    local bytes = string.dump(function() return 1 end)
    for _, mode in ipairs({'b', 'bt'}) do
      local fn, err = load(bytes, 'dumped', mode)
      assert(fn == nil and err:find('attempt to load a binary chunk'), mode)
    end
    assert(load(bytes) == nil)
    assert(load('return 7')() == 7, 'text chunks still load'))",
                       "probe"));
  // The escape byte followed by Lua opens a precompiled chunk, and this start is enough to have
  // the text taken for one; the rest need not be valid bytecode.
  lua->SetModuleLoader([](const std::string&) { return std::optional<std::string>("\x1bLua binary"); });
  EXPECT_FALSE(lua->Run("require('dumped')", "chunk"));
  EXPECT_FALSE(lua->Run("\x1bLua binary", "raw"));
  const auto errors = ErrorTexts();
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& error : errors) EXPECT_NE(error.find("attempt to load a binary chunk"), std::string::npos);
}

// All cases run in one state, one after another, so each also depends on the state having
// recovered from the stop before it. The small script run after each stop needs both fresh budget
// and free memory.
TEST_F(LuaStateTest, RunawayScriptsEndWithOneClearLineAndTheEngineGoesOn) {
  struct Case {
    const char* name;
    const char* source;
    const char* line;
  };
  // The figures come from kSmallLimits: 2u << 20 is 2097152. Changing the limits means changing
  // both lines.
  const std::string budget = "lua: runaway stopped: instruction budget of 1000000 instructions exceeded";
  const std::string memory = "lua: runaway stopped: memory cap of 2097152 bytes reached";
  // The cases keep bare pointers into budget and memory, so those two strings must outlive this
  // vector. A script that does not catch the memory error ends with the memory line; the last one
  // catches it again and again, so the instruction budget is what ends it.
  const std::vector<Case> cases = {
      {"endless loop", "while true do end", budget.c_str()},
      {"loop that swallows the stop", "while true do pcall(function() while true do end end) end", budget.c_str()},
      {"loop in a coroutine", "coroutine.wrap(function() while true do end end)()", budget.c_str()},
      {"growing table", "local t = {} while true do t[#t + 1] = {} end", memory.c_str()},
      {"one huge string", "local s = string.rep('x', 1 << 30)", memory.c_str()},
      {"bomb that swallows the cap",
       "while true do pcall(function() local t = {} while true do t[#t + 1] = {} end end) end", budget.c_str()},
  };
  auto lua = NewState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.log().Clear();
    EXPECT_FALSE(lua->Run(c.source, "runaway"));
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.line});
    EXPECT_LE(lua->MemoryInUse(), kSmallLimits.memoryBytes);
    const uint64_t framesBefore = world_.engine().time().FrameCount();
    world_.Step(3);
    EXPECT_EQ(world_.engine().time().FrameCount(), framesBefore + 3);
    EXPECT_TRUE(lua->Run("local t = {} for i = 1, 1000 do t[i] = i end print('still here', #t)", "after"));
    EXPECT_TRUE(world_.log().Contains("still here\t1000"));
  }
}

// One pass fits the budget, but two together need about 1,200,000 instructions. If Run or Call
// carried its count over, the second of each pair would fail.
TEST_F(LuaStateTest, EveryEntryGetsAWholeBudget) {
  auto lua = NewState();
  // About 600,000 of the 1,000,000 instructions each time.
  const std::string work = "local n = 0 for i = 1, 300000 do n = n + 1 end";
  EXPECT_TRUE(lua->Run(work, "first"));
  EXPECT_TRUE(lua->Run(work, "second"));
  ASSERT_TRUE(lua->Run("function work() " + work + " end", "define"));
  engine::LuaRef work_fn;
  // The function is looked up by hand on the Lua stack: push the globals table, fetch the field,
  // and let PopRef turn the top value into a reference usable after the callback has ended.
  ASSERT_TRUE(lua->Protected([&](lua_State* L) {
    lua->Globals().Push(L);
    lua_getfield(L, -1, "work");
    work_fn = lua->PopRef(L);
  }));
  EXPECT_TRUE(lua->Call(work_fn, "call one"));
  EXPECT_TRUE(lua->Call(work_fn, "call two"));
  EXPECT_TRUE(ErrorTexts().empty());
}

// The path holds both a slash and a dot to show that neither is rewritten on its way to the
// loader. A nullopt from the loader becomes an error that names the module.
TEST_F(LuaStateTest, RequireAsksOnlyTheOwnersLoaderWithTheExactPath) {
  auto lua = NewState();
  std::vector<std::string> asked;
  lua->SetModuleLoader([&](const std::string& path) -> std::optional<std::string> {
    // Recorded before the path is judged, so refused requests count too. The second require in the
    // script adds no entry because the loaded module is reused.
    asked.push_back(path);
    if (path == "Lua/Util.helper") return "return { twice = function(x) return 2 * x end }";
    return std::nullopt;
  });
  EXPECT_TRUE(lua->Run("assert(require('Lua/Util.helper').twice(21) == 42) require('Lua/Util.helper')", "probe"));
  EXPECT_EQ(asked, std::vector<std::string>{"Lua/Util.helper"}) << "a loaded module is kept";
  EXPECT_FALSE(lua->Run("require('absent')", "chunk"));
  const auto errors = ErrorTexts();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no module 'absent' in the host"), std::string::npos) << errors[0];
}

// The state dies at the end of the inner block while the reference lives on. From then on the
// reference must report itself unset, allow Reset, and be refused by another state with a logged
// line.
TEST_F(LuaStateTest, ReferencesOutliveTheirStateHarmlessly) {
  engine::LuaRef table;
  {
    auto lua = NewState();
    table = lua->NewTable();
    EXPECT_TRUE(table.IsSet());
  }
  EXPECT_FALSE(table.IsSet());
  table.Reset();
  auto lua = NewState();
  EXPECT_FALSE(lua->Call(table, "stale call"));
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"lua: stale call: not a function"});
}

// 2023-11-14 22:13:20 UTC; an hour east of it the pinned local time is 23:13:20.
const engine::LuaWorldPin kPin{
    .epochSeconds = 1'700'000'000, .utcOffsetSeconds = 3600, .randomSeed = 42, .elapsed = {}};

/// The machine's own zone for a while, far from the pinned one.
class MachineZone {
 public:
  // TZ belongs to the whole process. The old value is copied into a string first, because the
  // pointer from getenv may no longer hold after setenv, and tzset makes the C library read the
  // new zone.
  explicit MachineZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // A variable that was not there is removed and not set to empty text, since the C library treats
  // an empty TZ differently from a missing one.
  ~MachineZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(LuaStateTest, APinnedStateReadsThePinnedCalendarInAnyZone) {
  MachineZone zone("Pacific/Kiritimati");  // UTC+14: another day than the pinned zone's
  // Read through a reference by the pinned clock, so a plain assignment later moves the script's
  // time. It is declared before the state and so outlives it.
  double elapsed = 0.0;
  engine::LuaWorldPin pin = kPin;
  pin.elapsed = [&elapsed] { return elapsed; };
  auto lua = NewState();
  ASSERT_TRUE(lua->Pin(pin));
  // Local time is UTC plus 3600 seconds, so epoch 0 formats as hour 01. A table without an hour
  // means noon: from 23:13:20 back to 12:00:00 is 11 hours, 13 minutes and 20 seconds. A missing
  // day is an error. Days are accepted at -1000000 and 1000000 and refused at -1000001, and year
  // 1000001 is refused too.
  const std::vector<std::string> atStart = {
      "os.time() == 1700000000",
      "os.date('%Y-%m-%d %H:%M:%S') == '2023-11-14 23:13:20'",
      "os.date('!%H:%M') == '22:13'",
      "os.date('*t').month == 11 and os.date('*t').day == 14 and os.date('*t').hour == 23",
      "os.date('%H', 0) == '01'",
      "os.time{year = 2023, month = 11, day = 14, hour = 23, min = 13, sec = 20} == 1700000000",
      "os.time{year = 2023, month = 11, day = 14} == 1700000000 - 11 * 3600 - 13 * 60 - 20",
      "os.clock() == 0",
      "not pcall(os.time, {year = 2023, month = 11})",
      // A format the library refuses fails as the library's date does, naming it.
      "select(2, pcall(function() return os.date('%Ez') end))"
      ":find(\"bad argument #1 to 'date' %(invalid conversion specifier '%%Ez'%)\")",
      "os.date('!%H', 3600) == '01'",
      "pcall(os.time, {year = 2023, month = 1, day = -1000000})",
      "pcall(os.time, {year = 2023, month = 1, day = 1000000})",
      "not pcall(os.time, {year = 2023, month = 1, day = -1000001})",
      "not pcall(os.time, {year = 1000001, month = 1, day = 1})",
      "os.date() == os.date('%c')",
  };
  for (const std::string& check : atStart) EXPECT_TRUE(lua->Run("assert(" + check + ")", "probe")) << check;
  // The fraction is dropped from os.time but kept by os.clock: 1700000000 + 90.75 reads as
  // 1700000090, and 23:13:20 becomes 23:14:50.
  elapsed = 90.75;
  for (const char* check : {"os.time() == 1700000090", "os.date('%M:%S') == '14:50'", "os.clock() == 90.75"}) {
    EXPECT_TRUE(lua->Run(std::string("assert(") + check + ")", "probe")) << check;
  }
}

// Each draw uses a new state, so equal sequences can only come from the seed and not from a
// generator that was carried on.
TEST_F(LuaStateTest, PinnedStatesDrawTheSameRandomNumbersFromTheSameSeed) {
  auto draws = [this](int64_t seed) {
    auto lua = NewState();
    engine::LuaWorldPin pin = kPin;
    pin.randomSeed = seed;
    EXPECT_TRUE(lua->Pin(pin));
    EXPECT_TRUE(
        lua->Run("local t = {} for i = 1, 8 do t[i] = math.random(1000000) end drawn = table.concat(t, ',')", "probe"));
    std::string drawn;
    lua->Protected([&](lua_State* L) {
      lua_getglobal(L, "drawn");
      // The pointer from lua_tostring belongs to the Lua string, so the text is copied while the
      // value is still on the stack and before the pop.
      drawn = lua_tostring(L, -1);
      lua_pop(L, 1);
    });
    return drawn;
  };
  EXPECT_EQ(draws(42), draws(42));
  EXPECT_NE(draws(42), draws(43));
}

TEST_F(LuaStateTest, GrowingMemoryCountsAsWork) {
  // Each copy of the long text is one instruction; without counting the bytes this runs for minutes.
  auto lua = NewState();
  // The text is 524,288 bytes, so 200,000 copies would move about 100 GB. Each copy is garbage by
  // the next pass, which is why the memory cap does not end this script and the bytes must be
  // charged to the budget.
  EXPECT_FALSE(lua->Run("local s = string.rep('x', 1 << 19) for i = 1, 200000 do local t = s .. 'y' end", "copies"));
  EXPECT_EQ(ErrorTexts(),
            std::vector<std::string>{"lua: copies stopped: instruction budget of 1000000 instructions exceeded"});
}

TEST_F(LuaStateTest, AStopCaughtByTheScriptStaysAStop) {
  // The clock moves a millisecond at each check, one every 1,000 instructions: the budget ends the entry
  // near 1,000 ms, long before the time limit, unless the pcall that caught the stop renewed it.
  tickingMs = 0;
  // A budget renewed by each pcall would let the script run on to 5,000 ms and log the time limit
  // instead, so the text of the line tells the two outcomes apart.
  auto lua =
      NewState({.memoryBytes = 2u << 20, .instructionBudget = 1'000'000, .timeLimit = 5000ms, .clock = TickingClock});
  EXPECT_FALSE(
      lua->Run("caught = 0 while true do pcall(function() while true do end end) caught = caught + 1 end", "swallow"));
  EXPECT_EQ(ErrorTexts(),
            std::vector<std::string>{"lua: swallow stopped: instruction budget of 1000000 instructions exceeded"});
  // The global outlives the stopped entry. It stays 0 only if the stop passed through the pcall
  // without control returning to the outer loop.
  EXPECT_TRUE(lua->Run("assert(caught == 0, caught .. ' stops were caught and the script went on')", "check"));
}

TEST_F(LuaStateTest, ATimeLimitStopsWhatNoInstructionCountSees) {
  tickingMs = 0;
  // A budget of 2^50 instructions is out of reach, so only the clock can end these scripts. The
  // ticking count is not reset between the two sources, because only the time since an entry began
  // matters.
  auto lua = NewState({.instructionBudget = int64_t{1} << 50, .timeLimit = 100ms, .clock = TickingClock});
  for (const char* source : {"while true do end", "while true do pcall(function() while true do end end) end"}) {
    SCOPED_TRACE(source);
    world_.log().Clear();
    EXPECT_FALSE(lua->Run(source, "slow"));
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"lua: slow stopped: time limit of 100 ms exceeded"});
    EXPECT_TRUE(lua->Run("local n = 0 for i = 1, 1000 do n = n + i end", "quick")) << "the next entry has its own time";
  }
}

// Throws what the global `explode` is told to; registered as a game binding would be.
int Explode(lua_State* L) {
  // With no string argument this leaves by a Lua error, before the C++ string exists.
  const std::string kind = luaL_checkstring(L, 1);
  if (kind == "runtime") throw std::runtime_error("boom");
  if (kind == "memory") throw std::bad_alloc();
  // An int has no what(), so this takes the path for exceptions outside std::exception.
  throw 7;
}

// The same three exceptions are thrown twice: inside a guarded function called by a script, where
// the line carries the script position, and directly in a Protected callback, where it reads "host
// call" and has no position.
TEST_F(LuaStateTest, ACppExceptionBecomesAScriptErrorAndTheStateStaysWhole) {
  auto lua = NewState();
  ASSERT_TRUE(lua->Protected([](lua_State* L) {
    lua_pushcfunction(L, engine::Guarded<Explode>);
    lua_setglobal(L, "explode");
  }));
  struct Case {
    const char* kind;
    const char* message;
  };
  const Case cases[] = {{"runtime", "host error: boom"},
                        {"memory", "host error: std::bad_alloc"},
                        {"other", "host error: an exception that is no std::exception"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    world_.log().Clear();
    EXPECT_FALSE(lua->Run(std::string("explode('") + c.kind + "')", "chunk"));
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{std::string(R"(lua: chunk: [string "chunk"]:1: )") + c.message});
    world_.log().Clear();
    EXPECT_FALSE(lua->Protected([&](lua_State*) {
      if (std::string(c.kind) == "runtime") throw std::runtime_error("boom");
      if (std::string(c.kind) == "memory") throw std::bad_alloc();
      throw 7;
    }));
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{std::string("lua: host call: ") + c.message});
  }
  world_.log().Clear();
  // Hundreds of throws later every entry still gets a whole budget and the C stack is not used up.
  for (int i = 0; i < 300; ++i) lua->Protected([](lua_State*) { throw std::runtime_error("again"); });
  // Unlike a limit stop, a host exception is an ordinary Lua error, so pcall returns false and the
  // loop continues.
  EXPECT_TRUE(lua->Run("for i = 1, 300 do assert(not pcall(explode, 'runtime')) end", "caught"));
  world_.log().Clear();
  EXPECT_TRUE(lua->Run("local n = 0 for i = 1, 400000 do n = n + 1 end", "long"));  // about 800,000 instructions
  // The streamed message is evaluated only if the check fails, that is when the list has an entry,
  // so index 0 exists.
  EXPECT_TRUE(ErrorTexts().empty()) << ErrorTexts()[0];

  // A loader that throws takes the same route: require fails with the host error, and the next
  // entry runs normally.
  lua->SetModuleLoader([](const std::string&) -> std::optional<std::string> { throw std::runtime_error("disk gone"); });
  world_.log().Clear();
  EXPECT_FALSE(lua->Run("require('Lua/Any')", "chunk"));
  ASSERT_EQ(ErrorTexts().size(), 1u);
  EXPECT_NE(ErrorTexts()[0].find("host error: disk gone"), std::string::npos) << ErrorTexts()[0];
  EXPECT_TRUE(lua->Run("assert(1 + 1 == 2)", "after"));
}

// A limit stop ends the rest of the list, while an ordinary error ends only the call that raised
// it. CallEach returns true in both cases.
TEST_F(LuaStateTest, TheCallsOfOneListShareOneBudget) {
  auto lua = NewState();
  // Each about 1,000 instructions: 2,000 of them would need two budgets.
  ASSERT_TRUE(
      lua->Run("ran = 0 calls = {} for i = 1, 2000 do calls[i] = function() ran = ran + 1 "
               "for k = 1, 1000 do end end end",
               "setup"));
  engine::LuaRef calls;
  engine::LuaRef broken;
  ASSERT_TRUE(lua->Protected([&](lua_State* L) {
    lua_getglobal(L, "calls");
    calls = lua->PopRef(L);
  }));
  ASSERT_TRUE(lua->Run("mixed = { function() error('first breaks') end, function() ran = -1 end }", "setup"));
  ASSERT_TRUE(lua->Protected([&](lua_State* L) {
    lua_getglobal(L, "mixed");
    broken = lua->PopRef(L);
  }));

  EXPECT_TRUE(lua->CallEach(calls, "event"));
  const auto errors = ErrorTexts();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "lua: event stopped: instruction budget of 1000000 instructions exceeded");
  int ran = 0;
  ASSERT_TRUE(lua->Protected([&](lua_State* L) {
    lua_getglobal(L, "ran");
    ran = static_cast<int>(lua_tointeger(L, -1));
  }));
  // Each call raises ran before its loop of 1,000 passes, so the call cut short is counted as run.
  // The loop plus a few more instructions per call means fewer than 1,000 calls fit into 1,000,000
  // instructions; the lower bound leaves room for that overhead.
  EXPECT_GT(ran, 900);
  EXPECT_LT(ran, 1000);
  EXPECT_EQ(errors[1], "lua: event: " + std::to_string(2000 - ran) + " more not run: the budget they share is spent");

  world_.log().Clear();
  EXPECT_TRUE(lua->CallEach(broken, "other event")) << "the next event has a budget of its own";
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{R"(lua: other event: [string "setup"]:1: first breaks)"});
  EXPECT_TRUE(lua->Run("assert(ran == -1, 'the call after a broken one runs')", "check"));
}

// The limit acts as a token bucket: it holds 5 lines and gains 2 a second. Of 20 lines the first 5
// pass and 15 are dropped, with one warning at the first drop; the dropped count is told when a
// line gets through again.
TEST_F(LuaStateTest, ScriptLinesAreCutAndKeptToARate) {
  handClock = Clock::time_point(1h);
  auto lua = NewState({.logBurst = 5, .logPerSecond = 2, .clock = HandClock});
  EXPECT_TRUE(lua->Run("for i = 1, 20 do print('line ' .. i) end", "flood"));
  EXPECT_EQ(Texts(engine::LogLevel::Info),
            (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5"}));
  EXPECT_EQ(Texts(engine::LogLevel::Warning),
            std::vector<std::string>{"lua: script log limit reached (5 lines, then 2 a second); lines are dropped"});

  world_.log().Clear();
  // One second buys two lines, so the third is dropped without a new limit warning and turns up in
  // the count after the next pause.
  handClock += 1s;
  EXPECT_TRUE(lua->Run("print('later') print('and again') print('too soon')", "later"));
  EXPECT_EQ(Texts(engine::LogLevel::Info), (std::vector<std::string>{"later", "and again"}));
  EXPECT_EQ(Texts(engine::LogLevel::Warning), std::vector<std::string>{"lua: 15 script log lines were dropped"})
      << "the bucket was not full again, so the flood goes on untold";

  world_.log().Clear();
  // An hour fills the bucket to its cap of 5, enough for the two prints below without moving the
  // clock again.
  handClock += 1h;
  // After one byte, 600 two-byte letters: byte 1000 is inside a letter, so the cut comes before it.
  EXPECT_TRUE(lua->Run("print('a' .. string.rep('\\u{e9}', 600))", "long"));
  std::string expected = "a";
  // The text has 1 + 600 * 2 = 1201 bytes. The cut keeps 1 + 499 * 2 = 999 of them, which leaves
  // 202 to report.
  for (int i = 0; i < 499; ++i) expected += "\xC3\xA9";
  expected += " [202 more bytes]";
  EXPECT_EQ(Texts(engine::LogLevel::Info), std::vector<std::string>{expected});
  EXPECT_EQ(Texts(engine::LogLevel::Warning), std::vector<std::string>{"lua: 1 script log lines were dropped"});

  world_.log().Clear();
  // Byte 0x80 only continues a UTF-8 letter. The cut moves back past such bytes in search of a
  // letter's start and finds none before the beginning of the text.
  EXPECT_TRUE(lua->Run("print(string.rep('\\x80', 1500))", "no letters"));
  EXPECT_EQ(Texts(engine::LogLevel::Info), std::vector<std::string>{" [1500 more bytes]"})
      << "bytes that are all inside letters cut to nothing";
}

// A value left behind by one failure would stay on the stack for the life of the state, so each
// way to fail is run three times before the height is compared with 0.
TEST_F(LuaStateTest, EveryFailureLeavesTheStackAsItWas) {
  auto lua = NewState();
  engine::LuaRef number;
  ASSERT_TRUE(lua->Protected([&](lua_State* L) {
    lua_pushinteger(L, 5);
    number = lua->PopRef(L);
  }));
  const std::vector<std::pair<const char*, std::function<bool()>>> failures = {
      {"a syntax error", [&] { return lua->Run("this is not lua", "chunk"); }},
      {"a runtime error", [&] { return lua->Run("error('no')", "chunk"); }},
      {"the budget", [&] { return lua->Run("while true do end", "chunk"); }},
      {"the memory cap", [&] { return lua->Run("local t = {} while true do t[#t + 1] = {} end", "chunk"); }},
      {"a call of no function", [&] { return lua->Call(number, "call"); }},
      {"a list that is none", [&] { return lua->CallEach(number, "event"); }},
      {"a host exception", [&] { return lua->Protected([](lua_State*) { throw std::runtime_error("x"); }); }},
  };
  for (const auto& [name, fail] : failures) {
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(fail()) << name;
    EXPECT_EQ(lua_gettop(lua->Raw()), 0) << name;
  }
}

TEST_F(LuaStateTest, HostValuesAreSetAndReleased) {
  auto lua = NewState();
  engine::LuaRef table = lua->NewTable();
  engine::LuaRef meta = lua->NewTable();
  engine::LuaRef fallback = lua->NewTable();
  // The three tables form a ring: table has meta as metatable, meta leads to fallback through
  // __index, and fallback.answer is table again. Reading held.answer walks all of it and arrives
  // back at held.
  ASSERT_TRUE(lua->SetField(fallback, "answer", table));
  ASSERT_TRUE(lua->SetField(meta, "__index", fallback));
  ASSERT_TRUE(lua->SetMetatable(table, meta));
  ASSERT_TRUE(lua->SetField(lua->Globals(), "held", table));
  EXPECT_TRUE(
      lua->Run("assert(held.answer == held) weak = setmetatable({}, {__mode = 'v'}) weak[1] = held "
               "held = nil",
               "check"));
  // Held by the host only: released, whether by Reset or by holding another value, it may go.
  table.Reset();
  EXPECT_TRUE(lua->Run("collectgarbage() assert(weak[1] ~= nil, 'the fallback still holds it')", "check"));
  // Both assignments are needed. The old fallback holds the table directly and the old meta holds
  // it by way of __index, so either one kept by the host would keep weak[1] alive. The ring left
  // over is unreachable and can be collected.
  fallback = lua->NewTable();
  meta = lua->NewTable();
  EXPECT_TRUE(lua->Run("collectgarbage() assert(weak[1] == nil, 'released')", "check"));
}

TEST_F(LuaStateTest, ErrorValuesAreDescribedAndCut) {
  auto lua = NewState();
  struct Case {
    const char* source;
    std::string line;
  };
  // Lua adds a position only to string errors raised above level 0, so none of these lines has
  // one. The looping __tostring shows that an error table is described by its type and its
  // metamethod is not run.
  const Case cases[] = {
      {"error(42)", "lua: chunk: 42"},
      {"error(1.5)", "lua: chunk: 1.5"},
      {"error({})", "lua: chunk: an error object of type table"},
      {"error(setmetatable({}, {__tostring = function() while true do end end}))",
       "lua: chunk: an error object of type table"},
      {"error(string.rep('x', 5000), 0)",
       "lua: chunk: " + std::string(engine::LuaState::kMaxLineBytes - 12, 'x') + " [4012 more bytes]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    world_.log().Clear();
    EXPECT_FALSE(lua->Run(c.source, "chunk"));
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.line});
  }
}

// The lengths 128 and 129 sit on either side of the cap. Only the first may show up in asked; the
// second must fail inside require with its own message.
TEST_F(LuaStateTest, AModulePathLongerThanTheCapNeverReachesTheLoader) {
  auto lua = NewState();
  std::vector<size_t> asked;
  lua->SetModuleLoader([&](const std::string& path) -> std::optional<std::string> {
    asked.push_back(path.size());
    return "return 1";
  });
  EXPECT_TRUE(lua->Run("assert(require(string.rep('a', 128)) == 1)", "fits"));
  EXPECT_FALSE(lua->Run("require(string.rep('b', 129))", "too long"));
  EXPECT_EQ(asked, std::vector<size_t>{128});
  ASSERT_EQ(ErrorTexts().size(), 1u);
  EXPECT_NE(ErrorTexts()[0].find("no module path is longer than 128 bytes"), std::string::npos) << ErrorTexts()[0];
}

TEST_F(LuaStateTest, AMemoryCapTooSmallForTheSandboxGivesNoStateAndALine) {
  struct Case {
    size_t bytes;
    const char* line;
  };
  // The two sizes fail at different stages: 64 bytes are too few for a Lua state at all, while
  // 8,192 let one be created but run out as the sandbox is set up. Either way Create returns null
  // and logs one line.
  const Case cases[] = {
      {64, "lua: no state could be created within the memory cap"},
      {8u << 10, "lua: sandbox set-up stopped: memory cap of 8192 bytes reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    world_.log().Clear();
    EXPECT_EQ(engine::LuaState::Create({.memoryBytes = c.bytes}), nullptr);
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.line});
  }
}

}  // namespace
