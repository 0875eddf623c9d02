#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/EngineFixtures.h"
#include "engine/lua/LuaState.h"

#include <lua.hpp>

namespace {

constexpr engine::LuaLimits kSmallLimits{.memoryBytes = 2u << 20, .instructionBudget = 1'000'000};

class LuaStateTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::LuaState> NewState(engine::LuaLimits limits = kSmallLimits) {
    auto state = engine::LuaState::Create(limits);
    EXPECT_NE(state, nullptr);
    return state;
  }
  std::vector<std::string> ErrorTexts() {
    std::vector<std::string> texts;
    for (const auto& line : world_.log().Lines()) {
      if (line.level == engine::LogLevel::Error) texts.push_back(line.text);
    }
    return texts;
  }

  test::FixtureWorld world_;
};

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
  EXPECT_TRUE(ErrorTexts().empty());

  EXPECT_FALSE(lua->Run("io.open('/tmp/dinoherd-lua-probe', 'w')", "chunk"));
  EXPECT_FALSE(lua->Run("os.execute('true')", "chunk"));
  EXPECT_FALSE(lua->Run("require('debug')", "chunk"));
  const auto errors = ErrorTexts();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], R"(lua: chunk: [string "chunk"]:1: attempt to index a nil value (global 'io'))");
  EXPECT_NE(errors[1].find("attempt to call a nil value (field 'execute')"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("module 'debug' not found"), std::string::npos) << errors[2];
}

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
  lua->SetModuleLoader([](const std::string&) { return std::optional<std::string>("\x1bLua binary"); });
  EXPECT_FALSE(lua->Run("require('dumped')", "chunk"));
  EXPECT_FALSE(lua->Run("\x1bLua binary", "raw"));
  const auto errors = ErrorTexts();
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& error : errors) EXPECT_NE(error.find("attempt to load a binary chunk"), std::string::npos);
}

TEST_F(LuaStateTest, RunawayScriptsEndWithOneClearLineAndTheEngineGoesOn) {
  struct Case {
    const char* name;
    const char* source;
    const char* line;
  };
  const std::string budget = "lua: runaway stopped: instruction budget of 1000000 instructions exceeded";
  const std::string memory = "lua: runaway stopped: memory cap of 2097152 bytes reached";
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

TEST_F(LuaStateTest, EveryEntryGetsAWholeBudget) {
  auto lua = NewState();
  // About 600,000 of the 1,000,000 instructions each time.
  const std::string work = "local n = 0 for i = 1, 300000 do n = n + 1 end";
  EXPECT_TRUE(lua->Run(work, "first"));
  EXPECT_TRUE(lua->Run(work, "second"));
  ASSERT_TRUE(lua->Run("function work() " + work + " end", "define"));
  engine::LuaRef work_fn;
  ASSERT_TRUE(lua->Protected([&](lua_State* L) {
    lua->Globals().Push(L);
    lua_getfield(L, -1, "work");
    work_fn = lua->PopRef(L);
  }));
  EXPECT_TRUE(lua->Call(work_fn, "call one"));
  EXPECT_TRUE(lua->Call(work_fn, "call two"));
  EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(LuaStateTest, RequireAsksOnlyTheOwnersLoaderWithTheExactPath) {
  auto lua = NewState();
  std::vector<std::string> asked;
  lua->SetModuleLoader([&](const std::string& path) -> std::optional<std::string> {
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
const engine::LuaWorldPin kPin{.epochSeconds = 1'700'000'000, .utcOffsetSeconds = 3600, .randomSeed = 42};

/// The machine's own zone for a while, far from the pinned one.
class MachineZone {
 public:
  explicit MachineZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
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
  double elapsed = 0.0;
  engine::LuaWorldPin pin = kPin;
  pin.elapsed = [&elapsed] { return elapsed; };
  auto lua = NewState();
  ASSERT_TRUE(lua->Pin(pin));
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
  };
  for (const std::string& check : atStart) EXPECT_TRUE(lua->Run("assert(" + check + ")", "probe")) << check;
  elapsed = 90.75;
  for (const std::string& check : {"os.time() == 1700000090", "os.date('%M:%S') == '14:50'", "os.clock() == 90.75"}) {
    EXPECT_TRUE(lua->Run(std::string("assert(") + check + ")", "probe")) << check;
  }
}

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
      drawn = lua_tostring(L, -1);
      lua_pop(L, 1);
    });
    return drawn;
  };
  EXPECT_EQ(draws(42), draws(42));
  EXPECT_NE(draws(42), draws(43));
}

}  // namespace
