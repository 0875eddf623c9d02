#include "engine/lua/LuaState.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/log/Log.h"
#include "engine/lua/CountedLibrary.h"
#include "engine/lua/LuaBinding.h"

namespace engine {
namespace {

// The hook runs every kHookEvery instructions; the budget and the clock are checked at that grain.
constexpr int kHookEvery = 1000;
// Growing the state's memory costs one instruction per this many bytes: copying long strings is work too.
constexpr size_t kBytesPerInstruction = 64;

void SetNil(lua_State* L, int table, const char* key) {
  lua_pushnil(L);
  lua_setfield(L, table, key);
}

void OpenLibrary(lua_State* L, const char* name, lua_CFunction open) {
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

// The text cut to at most limit bytes, never inside a UTF-8 sequence, saying how much was left out.
std::string Cut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + " [" + std::to_string(text.size() - end) + " more bytes]";
}

// The error value on the stack top as text. Numbers are formatted here: lua_tostring would ask the
// state for memory, which may be what ran out.
std::string DescribeError(lua_State* L) {
  switch (lua_type(L, -1)) {
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      return std::string(text, length);
    }
    case LUA_TNUMBER: {
      if (lua_isinteger(L, -1)) return std::to_string(lua_tointeger(L, -1));
      char text[32];
      std::snprintf(text, sizeof text, "%.14g", lua_tonumber(L, -1));
      return text;
    }
    default:
      return std::string("an error object of type ") + lua_typename(L, lua_type(L, -1));
  }
}

}  // namespace

// The C entry points Lua calls back; they reach the state's private parts.
struct LuaState::Access {
  static void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* self = static_cast<LuaState*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
      std::free(ptr);
      self->memoryInUse_ -= old;
      return nullptr;
    }
    if (nsize > old && self->memoryInUse_ - old + nsize > self->limits_.memoryBytes) return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (!block) return nullptr;
    self->memoryInUse_ = self->memoryInUse_ - old + nsize;
    if (nsize > old) self->ChargeGrowth(nsize - old);
    return block;
  }

  static void Hook(lua_State* L, lua_Debug*) {
    LuaState& self = From(L);
    const int every = lua_gethookcount(L);
    self.instructionsUsed_ += every;
    self.CheckEntry(L);
    if (every != kHookEvery) lua_sethook(L, Hook, LUA_MASKCOUNT, kHookEvery);
  }

  // load() that accepts text chunks only, whatever mode the script asks for. The library's load runs
  // in this very call, so that its errors name load and the script's line.
  static int TextOnlyLoad(lua_State* L) {
    if (lua_gettop(L) < 3) lua_settop(L, 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
  }

  // print() writes one information line to the engine log instead of standard output.
  static int Print(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i) {
      if (i > 1) luaL_addchar(&line, '\t');
      luaL_tolstring(L, i, nullptr);
      luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    From(L).ScriptLog(std::string_view(text, length));
    return 0;
  }

  // The require searcher that asks the owner's module loader.
  static int SearchHost(lua_State* L) {
    LuaState& self = From(L);
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    if (!self.moduleLoader_) {
      lua_pushliteral(L, "no module loader");
      return 1;
    }
    if (length > kMaxModulePathBytes) {
      lua_pushfstring(L, "no module path is longer than %d bytes", static_cast<int>(kMaxModulePathBytes));
      return 1;
    }
    // Kept in a member, not a local, so that a Lua error while copying skips no destructor.
    self.moduleText_ = self.moduleLoader_(std::string(name, length));
    if (!self.moduleText_) {
      lua_pushfstring(L, "no module '%s' in the host", name);
      return 1;
    }
    const int status = luaL_loadbufferx(L, self.moduleText_->data(), self.moduleText_->size(), name, "t");
    self.moduleText_.reset();
    if (status != LUA_OK) return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
    lua_pushstring(L, name);
    return 2;
  }

  static void OpenPackage(lua_State* L) {
    luaL_requiref(L, LUA_LOADLIBNAME, luaopen_package, 1);
    const int package = lua_gettop(L);
    lua_getfield(L, package, "searchers");
    lua_createtable(L, 2, 0);
    lua_rawgeti(L, -2, 1);  // the package.preload searcher
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, Guarded<SearchHost>);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, package, "searchers");
    lua_pop(L, 1);
    for (const char* key : {"loadlib", "searchpath", "path", "cpath"}) SetNil(L, package, key);
    lua_pop(L, 1);
  }

  static void OpenClockOnlyOs(lua_State* L) {
    lua_pushcfunction(L, luaopen_os);
    lua_call(L, 0, 1);
    const int full = lua_gettop(L);
    lua_createtable(L, 0, 3);
    for (const char* key : {"time", "clock", "date"}) {
      lua_getfield(L, full, key);
      lua_setfield(L, -2, key);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, "os");
    // require "os" must not hand out the full library either.
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_insert(L, -2);
    lua_setfield(L, -2, "os");
    lua_pop(L, 2);
  }

  static void TrimBase(lua_State* L) {
    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);
    SetNil(L, globals, "dofile");
    SetNil(L, globals, "loadfile");
    lua_getfield(L, globals, "load");
    lua_pushcclosure(L, TextOnlyLoad, 1);
    lua_setfield(L, globals, "load");
    lua_pushcfunction(L, Guarded<Print>);
    lua_setfield(L, globals, "print");
    lua_pop(L, 1);
  }

  static int OpenSandbox(lua_State* L) {
    OpenLibrary(L, LUA_GNAME, luaopen_base);
    OpenLibrary(L, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(L, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(L, LUA_UTF8LIBNAME, luaopen_utf8);
    OpenLibrary(L, LUA_COLIBNAME, luaopen_coroutine);
    OpenPackage(L);
    OpenClockOnlyOs(L);
    TrimBase(L);
    InstallCountedLibrary(L);
    return 0;
  }

  static lua_Integer PinnedNow(const LuaWorldPin& pin) {
    const double elapsed = pin.elapsed ? pin.elapsed() : 0.0;
    return static_cast<lua_Integer>(pin.epochSeconds) + static_cast<lua_Integer>(std::floor(elapsed));
  }

  static int DateField(lua_State* L, const char* key, int fallback) {
    const int type = lua_getfield(L, 1, key);
    lua_Integer value = fallback;
    if (type != LUA_TNIL) {
      int exact = 0;
      value = lua_tointegerx(L, -1, &exact);
      if (!exact) return luaL_error(L, "field '%s' is not an integer", key);
    } else if (fallback < 0) {
      return luaL_error(L, "field '%s' missing in date table", key);
    }
    lua_pop(L, 1);
    if (value < -1'000'000 || value > 1'000'000) return luaL_error(L, "field '%s' is out-of-bound", key);
    return static_cast<int>(value);
  }

  // os.time: the pinned now, or a date table read as the pinned zone's local time.
  static int PinnedTime(lua_State* L) {
    const LuaWorldPin& pin = *From(L).pin_;
    if (lua_isnoneornil(L, 1)) {
      lua_pushinteger(L, PinnedNow(pin));
      return 1;
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    std::tm date{};
    date.tm_year = DateField(L, "year", -1) - 1900;
    date.tm_mon = DateField(L, "month", -1) - 1;
    date.tm_mday = DateField(L, "day", -1);
    date.tm_hour = DateField(L, "hour", 12);
    date.tm_min = DateField(L, "min", 0);
    date.tm_sec = DateField(L, "sec", 0);
    lua_pushinteger(L, static_cast<lua_Integer>(timegm(&date)) - pin.utcOffsetSeconds);
    return 1;
  }

  // os.date: the machine's zone is replaced by the pinned one, so the text is the same everywhere.
  // The format stays a Lua string: the library's date may raise on it, and a long jump would skip the
  // destructor of a C++ copy. The library's date runs in this very call, so its errors name date.
  static int PinnedDate(lua_State* L) {
    const LuaWorldPin& pin = *From(L).pin_;
    size_t length = 0;
    const char* format = luaL_optlstring(L, 1, "%c", &length);
    lua_Integer when = lua_isnoneornil(L, 2) ? PinnedNow(pin) : luaL_checkinteger(L, 2);
    const bool utc = length > 0 && format[0] == '!';
    lua_settop(L, 2);
    lua_pushlstring(L, format, length);  // the default too, in place of a missing argument
    if (!utc) {
      lua_pushliteral(L, "!");
      lua_insert(L, -2);
      lua_concat(L, 2);
      when += pin.utcOffsetSeconds;
    }
    lua_replace(L, 1);
    lua_pushinteger(L, when);
    lua_replace(L, 2);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
  }

  static int PinnedClock(lua_State* L) {
    const LuaWorldPin& pin = *From(L).pin_;
    lua_pushnumber(L, pin.elapsed ? pin.elapsed() : 0.0);
    return 1;
  }

  static void PinOs(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(L, -1, "os");
    const int os = lua_gettop(L);
    lua_pushcfunction(L, Guarded<PinnedTime>);
    lua_setfield(L, os, "time");
    lua_getfield(L, os, "date");
    lua_pushcclosure(L, Guarded<PinnedDate>, 1);
    lua_setfield(L, os, "date");
    lua_pushcfunction(L, Guarded<PinnedClock>);
    lua_setfield(L, os, "clock");
    lua_pop(L, 2);
  }

  static void SeedRandom(lua_State* L, int64_t seed) {
    lua_getglobal(L, LUA_MATHLIBNAME);
    lua_getfield(L, -1, "randomseed");
    lua_pushinteger(L, static_cast<lua_Integer>(seed));
    lua_call(L, 1, 0);
    lua_pop(L, 1);
  }

  static int RunBody(lua_State* L) {
    const auto* body = static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    (*body)(L);
    return 0;
  }

  // Arguments: the list, then the name of the calls as a light userdata (a string_view).
  static int CallEachBody(lua_State* L) {
    LuaState& self = From(L);
    const std::string_view what = *static_cast<const std::string_view*>(lua_touserdata(L, 2));
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, 1));
    for (lua_Integer i = 1; i <= count; ++i) {
      if (self.Stopped()) {
        Log::Error("lua: " + std::string(what) + ": " + std::to_string(count - i + 1) +
                   " more not run: the budget they share is spent");
        break;
      }
      lua_rawgeti(L, 1, i);
      if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        // A long list of failing calls must not flood the log: these lines count against its rate.
        self.Emit(LogLevel::Error, self.FailureLine(L, LUA_ERRRUN, what));
        lua_pop(L, 1);
      }
    }
    return 0;
  }
};

LuaRef::LuaRef(LuaRef&& other) noexcept : state_(std::move(other.state_)), ref_(other.ref_) { other.ref_ = LUA_NOREF; }

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    Reset();
    state_ = std::move(other.state_);
    ref_ = other.ref_;
    other.ref_ = LUA_NOREF;
  }
  return *this;
}

void LuaRef::Reset() {
  if (ref_ >= 0) {
    if (const auto state = state_.lock()) luaL_unref(state->Raw(), LUA_REGISTRYINDEX, ref_);
  }
  state_.reset();
  ref_ = LUA_NOREF;
}

bool LuaRef::IsSet() const { return ref_ >= 0 && !state_.expired(); }

void LuaRef::Push(lua_State* L) const {
  if (IsSet()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  } else {
    lua_pushnil(L);
  }
}

std::shared_ptr<LuaState> LuaState::Create(LuaLimits limits) {
  std::shared_ptr<LuaState> state(new LuaState(limits));
  if (!state->Open()) return nullptr;
  return state;
}

LuaState::~LuaState() {
  // Scripts cannot set finalizers, so closing runs only the host's own, which are short.
  if (L_) lua_close(L_);
}

LuaState& LuaState::From(lua_State* L) { return **static_cast<LuaState**>(lua_getextraspace(L)); }

void LuaState::Charge(lua_State* L, int64_t units) {
  LuaState& self = From(L);
  self.instructionsUsed_ += units;
  self.CheckEntry(L);
}

void LuaState::CheckEntry(lua_State* L) {
  if (Stopped()) StopEntry(L, timeSpent_);
  if (instructionsUsed_ > limits_.instructionBudget) StopEntry(L, false);
  if (limits_.clock() > deadline_) StopEntry(L, true);
}

void LuaState::ChargeGrowth(size_t bytes) {
  instructionsUsed_ += static_cast<int64_t>(bytes / kBytesPerInstruction);
  // The allocator cannot raise; the next instruction of the main thread will.
  if (depth_ > 0 && L_ && instructionsUsed_ > limits_.instructionBudget) {
    lua_sethook(L_, Access::Hook, LUA_MASKCOUNT, 1);
  }
}

void LuaState::StopEntry(lua_State* L, bool outOfTime) {
  if (outOfTime) {
    timeSpent_ = true;
  } else {
    budgetSpent_ = true;
  }
  lua_sethook(L, Access::Hook, LUA_MASKCOUNT, 1);
  luaL_error(L, outOfTime ? "time limit exceeded" : "instruction budget exceeded");
  __builtin_unreachable();
}

bool LuaState::Open() {
  L_ = lua_newstate(Access::Allocate, this);
  if (!L_) {
    Log::Error("lua: no state could be created within the memory cap");
    return false;
  }
  // New threads copy the main thread's extra space, so coroutines find this object too.
  *static_cast<LuaState**>(lua_getextraspace(L_)) = this;
  lua_pushcfunction(L_, Guarded<Access::OpenSandbox>);
  return ProtectedCall(0, "sandbox set-up");
}

bool LuaState::Run(std::string_view source, const std::string& chunkName, const LuaRef* env) {
  const int status = luaL_loadbufferx(L_, source.data(), source.size(), chunkName.c_str(), "t");
  if (status != LUA_OK) {
    Log::Error(FailureLine(L_, status, chunkName));
    lua_pop(L_, 1);
    return false;
  }
  if (env) {
    env->Push(L_);
    lua_setupvalue(L_, -2, 1);  // a main chunk's only upvalue is _ENV
  }
  return ProtectedCall(0, chunkName);
}

bool LuaState::Call(const LuaRef& fn, std::string_view what) {
  fn.Push(L_);
  if (!lua_isfunction(L_, -1)) {
    lua_pop(L_, 1);
    Log::Error("lua: " + std::string(what) + ": not a function");
    return false;
  }
  return ProtectedCall(0, what);
}

bool LuaState::CallEach(const LuaRef& list, std::string_view what) {
  lua_pushcfunction(L_, Guarded<Access::CallEachBody>);
  list.Push(L_);
  if (!lua_istable(L_, -1)) {
    lua_pop(L_, 2);
    Log::Error("lua: " + std::string(what) + ": not a list");
    return false;
  }
  lua_pushlightuserdata(L_, &what);
  return ProtectedCall(2, what);
}

bool LuaState::Protected(const std::function<void(lua_State*)>& body) {
  lua_pushcfunction(L_, Guarded<Access::RunBody>);
  lua_pushlightuserdata(L_, const_cast<std::function<void(lua_State*)>*>(&body));
  return ProtectedCall(1, "host call");
}

bool LuaState::Pin(LuaWorldPin pin) {
  pin_ = std::move(pin);
  return Protected([this](lua_State* L) {
    Access::PinOs(L);
    Access::SeedRandom(L, pin_->randomSeed);
  });
}

LuaRef LuaState::PopRef(lua_State* L) {
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);  // may raise; nothing with a destructor exists yet
  return LuaRef(weak_from_this(), ref);
}

void LuaState::ScriptLog(std::string_view text) { Emit(LogLevel::Info, Cut(text, kMaxLineBytes)); }

LuaRef LuaState::NewTable() {
  LuaRef table;
  Protected([&](lua_State* L) {
    lua_newtable(L);
    table = PopRef(L);
  });
  return table;
}

LuaRef LuaState::Globals() {
  LuaRef globals;
  Protected([&](lua_State* L) {
    lua_pushglobaltable(L);
    globals = PopRef(L);
  });
  return globals;
}

bool LuaState::SetField(const LuaRef& table, std::string_view key, const LuaRef& value) {
  return Protected([&](lua_State* L) {
    table.Push(L);
    lua_pushlstring(L, key.data(), key.size());
    value.Push(L);
    lua_settable(L, -3);
  });
}

bool LuaState::SetMetatable(const LuaRef& table, const LuaRef& meta) {
  return Protected([&](lua_State* L) {
    table.Push(L);
    meta.Push(L);
    lua_setmetatable(L, -2);
  });
}

bool LuaState::ProtectedCall(int nargs, std::string_view what) {
  if (depth_ == 0) {
    instructionsUsed_ = 0;
    budgetSpent_ = false;
    timeSpent_ = false;
    deadline_ = limits_.clock() + limits_.timeLimit;
    lua_sethook(L_, Access::Hook, LUA_MASKCOUNT, kHookEvery);
  }
  ++depth_;
  const int status = lua_pcall(L_, nargs, 0, 0);
  --depth_;
  if (status == LUA_OK) return true;
  Log::Error(FailureLine(L_, status, what));
  lua_pop(L_, 1);
  return false;
}

std::string LuaState::FailureLine(lua_State* L, int status, std::string_view what) const {
  std::string line = "lua: " + std::string(what);
  if (status == LUA_ERRMEM) {
    line += " stopped: memory cap of " + std::to_string(limits_.memoryBytes) + " bytes reached";
  } else if (timeSpent_) {
    line += " stopped: time limit of " + std::to_string(limits_.timeLimit.count()) + " ms exceeded";
  } else if (budgetSpent_) {
    line += " stopped: instruction budget of " + std::to_string(limits_.instructionBudget) + " instructions exceeded";
  } else {
    line += ": " + DescribeError(L);
  }
  return Cut(line, kMaxLineBytes);
}

void LuaState::Emit(LogLevel level, const std::string& line) {
  const ScriptLogLimit::Verdict verdict = logLimit_.Admit(limits_.clock());
  if (!verdict.write) {
    if (verdict.firstDrop) {
      Log::Warning("lua: script log limit reached (" + std::to_string(logLimit_.Burst()) + " lines, then " +
                   std::to_string(logLimit_.PerSecond()) + " a second); lines are dropped");
    }
    return;
  }
  if (verdict.droppedBefore > 0) {
    Log::Warning("lua: " + std::to_string(verdict.droppedBefore) + " script log lines were dropped");
  }
  if (level == LogLevel::Error) {
    Log::Error(line);
  } else {
    Log::Info(line);
  }
}

}  // namespace engine
