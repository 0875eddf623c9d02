#pragma once
// Lua 5.4 script host: one sandboxed interpreter state for scripts that may come from a download.
// Scripts get the base functions (no dofile, loadfile or binary chunks, no finalizers), string, table,
// math, utf8, coroutine, os.time/clock/date and a require that asks only the owner's module loader.
// Every entry into Lua runs under an instruction budget and a time limit, and the state under a memory
// cap; library functions whose work Lua does not count as instructions count it against the budget.
// A failure becomes one error line in the engine log and a false result, never an exception or an abort.
// Depends on: log. External: liblua5.4.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "engine/lua/ScriptLogLimit.h"

struct lua_State;

namespace engine {

struct LuaLimits {
  using Clock = std::chrono::steady_clock;
  size_t memoryBytes = 16u << 20;
  int64_t instructionBudget = 10'000'000;     // per entry into Lua: one chunk, one host call or one event
  std::chrono::milliseconds timeLimit{1000};  // per entry, for work no instruction count sees
  int logBurst = 100;                         // script log lines at once, then logPerSecond
  int logPerSecond = 10;
  Clock::time_point (*clock)() = &Clock::now;
};

/// What scripts read of the world beyond the game, fixed so that a recorded run plays the same again:
/// the calendar of os.time and os.date, os.clock, and the seed of math.random.
struct LuaWorldPin {
  int64_t epochSeconds = 0;         // os.time() while elapsed() is 0
  int32_t utcOffsetSeconds = 0;     // os.date's local time is UTC moved by this, whatever the machine's zone
  int64_t randomSeed = 0;           // math.randomseed
  std::function<double()> elapsed;  // seconds since then (the game clock); none: always 0
};

class LuaState;

/// The host's hold on one Lua value (a registry reference); releasing it lets the value be collected.
class LuaRef {
 public:
  LuaRef() = default;
  ~LuaRef() { Reset(); }
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(LuaRef&& other) noexcept;
  LuaRef(const LuaRef&) = delete;
  LuaRef& operator=(const LuaRef&) = delete;

  /// Releases the hold; a no-op when empty or when the state is gone.
  void Reset();
  /// True while it holds a value of a state that still exists.
  bool IsSet() const;
  /// Pushes the value onto the state's stack (nil when empty); for bindings.
  void Push(lua_State* L) const;

 private:
  friend class LuaState;
  LuaRef(std::weak_ptr<LuaState> state, int ref) : state_(std::move(state)), ref_(ref) {}
  std::weak_ptr<LuaState> state_;
  int ref_ = -2;  // LUA_NOREF
};

class LuaState : public std::enable_shared_from_this<LuaState> {
 public:
  /// The text of the module at path, or nothing so that require goes on to its other searchers.
  using ModuleLoader = std::function<std::optional<std::string>(const std::string& path)>;
  /// Longest text handed to the log for one script line or error; the rest is cut.
  static constexpr size_t kMaxLineBytes = 1000;
  /// Longest module path require hands to the loader.
  static constexpr size_t kMaxModulePathBytes = 128;

  /// A new sandboxed state; null after an error line when Lua cannot set it up.
  static std::shared_ptr<LuaState> Create(LuaLimits limits = {});
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  /// The state a binding runs in, from the raw state it was handed.
  static LuaState& From(lua_State* L);
  /// Counts units of C work against the running entry's budget; raises the budget error once it is spent.
  static void Charge(lua_State* L, int64_t units);

  /// Installs the loader require asks after package.preload; replaces an earlier one.
  void SetModuleLoader(ModuleLoader loader) { moduleLoader_ = std::move(loader); }
  /// Runs source as one text chunk named chunkName, in the globals or with env as its environment.
  bool Run(std::string_view source, const std::string& chunkName, const LuaRef* env = nullptr);
  /// Calls the function fn holds with no arguments; what names the call in the error line.
  bool Call(const LuaRef& fn, std::string_view what);
  /// Calls every function of the Lua list in order, all under one budget: a failing one is logged and
  /// the next runs, until the budget is spent; then one line tells how many did not run.
  bool CallEach(const LuaRef& list, std::string_view what);
  /// Runs body with the raw state inside a protected call, so a Lua error (out of memory) or a C++
  /// exception is logged, not fatal.
  bool Protected(const std::function<void(lua_State*)>& body);
  /// Once, before any script runs: os.time, os.date and os.clock read the pinned calendar and math.random
  /// starts from its seed; false after an error line.
  bool Pin(LuaWorldPin pin);
  /// Holds the value on top of L's stack and pops it; for bindings.
  LuaRef PopRef(lua_State* L);
  /// Writes a line a script asked for (print, game.log) at information level, cut to kMaxLineBytes
  /// and within the log rate of the limits.
  void ScriptLog(std::string_view text);

  /// A new empty table.
  LuaRef NewTable();
  /// The global table.
  LuaRef Globals();
  /// table[key] = value.
  bool SetField(const LuaRef& table, std::string_view key, const LuaRef& value);
  /// Makes meta the metatable of table.
  bool SetMetatable(const LuaRef& table, const LuaRef& meta);

  /// The raw state, for bindings that push their own values.
  lua_State* Raw() const { return L_; }
  size_t MemoryInUse() const { return memoryInUse_; }
  const LuaLimits& Limits() const { return limits_; }

 private:
  struct Access;
  explicit LuaState(LuaLimits limits) : limits_(limits), logLimit_(limits.logBurst, limits.logPerSecond) {}
  bool Open();
  // Runs the function below nargs arguments on the stack top under the budget; logs and pops on failure.
  bool ProtectedCall(int nargs, std::string_view what);
  // The error line for what, from the error value on L's stack top, read without asking Lua for memory.
  std::string FailureLine(lua_State* L, int status, std::string_view what) const;
  // Writes a line the scripts caused, within the log rate.
  void Emit(LogLevel level, const std::string& line);
  // Counts memory the state grew by; the allocator cannot raise, so the next instruction will.
  void ChargeGrowth(size_t bytes);
  // Ends the running entry once its budget or its time is spent (and again at every later check).
  void CheckEntry(lua_State* L);
  // Ends the running entry: every later instruction fails, so a pcall in the script cannot swallow it.
  [[noreturn]] void StopEntry(lua_State* L, bool outOfTime);
  bool Stopped() const { return budgetSpent_ || timeSpent_; }

  LuaLimits limits_;
  lua_State* L_ = nullptr;
  size_t memoryInUse_ = 0;
  int64_t instructionsUsed_ = 0;
  LuaLimits::Clock::time_point deadline_{};
  bool budgetSpent_ = false;
  bool timeSpent_ = false;
  int depth_ = 0;
  ScriptLogLimit logLimit_;
  ModuleLoader moduleLoader_;
  std::optional<std::string> moduleText_;  // the loader's answer, kept here while Lua copies it
  std::optional<LuaWorldPin> pin_;
};

}  // namespace engine
