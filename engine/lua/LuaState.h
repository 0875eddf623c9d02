#pragma once
// Lua 5.4 script host: one sandboxed interpreter state for scripts that may come from a download.
// Scripts get the base functions (no dofile, loadfile or binary chunks), string, table, math, utf8,
// coroutine, os.time/clock/date and a require that asks only the owner's module loader. Every entry
// into Lua runs under an instruction budget and the state under a memory cap; a failure becomes one
// error line in the engine log and a false result, never an exception or an abort.
// Depends on: log. External: liblua5.4.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace engine {

struct LuaLimits {
  size_t memoryBytes = 16u << 20;
  int64_t instructionBudget = 10'000'000;  // per entry into Lua: one chunk or one host call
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

  /// A new sandboxed state; null after an error line when Lua cannot set it up.
  static std::shared_ptr<LuaState> Create(LuaLimits limits = {});
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  /// The state a binding runs in, from the raw state it was handed.
  static LuaState& From(lua_State* L);

  /// Installs the loader require asks after package.preload; replaces an earlier one.
  void SetModuleLoader(ModuleLoader loader) { moduleLoader_ = std::move(loader); }
  /// Runs source as one text chunk named chunkName, in the globals or with env as its environment.
  bool Run(std::string_view source, const std::string& chunkName, const LuaRef* env = nullptr);
  /// Calls the function fn holds with no arguments; what names the call in the error line.
  bool Call(const LuaRef& fn, std::string_view what);
  /// Runs body with the raw state inside a protected call, so a Lua error (out of memory) is logged, not fatal.
  bool Protected(const std::function<void(lua_State*)>& body);
  /// Once, before any script runs: os.time, os.date and os.clock read the pinned calendar and math.random
  /// starts from its seed; false after an error line.
  bool Pin(LuaWorldPin pin);
  /// Holds the value on top of L's stack and pops it; for bindings.
  LuaRef PopRef(lua_State* L);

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
  explicit LuaState(LuaLimits limits) : limits_(limits) {}
  bool Open();
  // Runs the function below nargs arguments on the stack top under the budget; logs and pops on failure.
  bool ProtectedCall(int nargs, std::string_view what);
  void LogFailure(int status, std::string_view what);

  LuaLimits limits_;
  lua_State* L_ = nullptr;
  size_t memoryInUse_ = 0;
  int64_t instructionsUsed_ = 0;
  bool budgetSpent_ = false;
  int depth_ = 0;
  ModuleLoader moduleLoader_;
  std::optional<std::string> moduleText_;  // the loader's answer, kept here while Lua copies it
  std::optional<LuaWorldPin> pin_;
};

}  // namespace engine
