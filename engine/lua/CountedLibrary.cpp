/*
 * Makes Lua library calls pay for work that grows with their input, charged against the budget
 * through LuaState::Charge. The table loops are rewritten here and count as they go with a
 * WorkMeter; other functions work out a cost from their arguments, charge it, and then run the
 * library's own function, kept as upvalue 1. setmetatable is replaced for a different reason, to
 * refuse finalizers. InstallCountedLibrary puts all of this in place and needs the standard
 * libraries opened first, since Wrap reads the originals from them.
 */
#include "engine/lua/CountedLibrary.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>

#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaPattern.h"
#include "engine/lua/LuaState.h"

namespace engine {

void WorkMeter::Flush() {
  const long long units = pending;
  // Cleared before the charge, so the same units cannot be counted twice should Charge leave by an
  // error.
  pending = 0;
  LuaState::Charge(L, units);
}

namespace {

// ---- helpers shared by the table functions, with the library's own rules -------------------------

enum TableUse { kRead = 1, kWrite = 2, kLength = 4 };

// Leaves the value found on the stack. n is the metatable's distance from the top once the key is
// pushed, so it grows by one with each field looked up.
bool HasRawField(lua_State* L, const char* key, int n) {
  lua_pushstring(L, key);
  return lua_rawget(L, -n) != LUA_TNIL;
}

// A table, or an object whose metatable offers what the use needs.
void CheckTable(lua_State* L, int arg, int use) {
  if (lua_type(L, arg) == LUA_TTABLE) return;
  int n = 1;
  // n ends as the number of values pushed: a use needing all three fields leaves the metatable and
  // three values, and pops 4.
  if (lua_getmetatable(L, arg) && (!(use & kRead) || HasRawField(L, "__index", ++n)) &&
      (!(use & kWrite) || HasRawField(L, "__newindex", ++n)) && (!(use & kLength) || HasRawField(L, "__len", ++n))) {
    lua_pop(L, n);
  } else {
    // Raises the usual type error, since the argument is known not to be a table; the values left
    // on the stack go with the call.
    luaL_checktype(L, arg, LUA_TTABLE);
  }
}

lua_Integer Length(lua_State* L, int arg, int use) {
  CheckTable(L, arg, use | kLength);
  // Honours __len, and raises an error when that gives no integer.
  return luaL_len(L, arg);
}

// Runs the library's own function (upvalue 1) in this very call, so that its errors name the
// function and the script's line just as they would without the wrapper.
int Delegate(lua_State* L) { return lua_tocfunction(L, lua_upvalueindex(1))(L); }

// ---- table -------------------------------------------------------------------------------------------

// Moving one element reads and writes the table, each time maybe through a metamethod.
constexpr long long kStepsPerElement = 4;

// Shifts the tail up from its end, then stores the value. Inserting at 2 in a list of 3 makes e =
// 4, moves 3 to 4 and 2 to 3, and writes slot 2: two moves, 8 units.
int Insert(lua_State* L) {
  WorkMeter meter{L};
  lua_Integer e = Length(L, 1, kRead | kWrite);
  // Adds with wraparound, since a __len may return the largest integer and signed overflow is
  // undefined.
  e = luaL_intop(+, e, 1);  // first empty element
  lua_Integer pos = e;
  switch (lua_gettop(L)) {
    case 2:
      break;
    case 3: {
      pos = luaL_checkinteger(L, 2);
      // One unsigned comparison checks both bounds: with e = 4, positions 1 to 4 pass, while 0
      // wraps to a huge number and fails.
      luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(e), 2, "position out of bounds");
      for (lua_Integer i = e; i > pos; i--) {
        meter.Tick(kStepsPerElement);
        lua_geti(L, 1, i - 1);
        lua_seti(L, 1, i);
      }
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  meter.Flush();
  lua_seti(L, 1, pos);
  return 0;
}

int Remove(lua_State* L) {
  WorkMeter meter{L};
  const lua_Integer size = Length(L, 1, kRead | kWrite);
  lua_Integer pos = luaL_optinteger(L, 2, size);
  // A position equal to the size skips the check, so an empty list (size 0, position 0) is
  // accepted. The check itself also allows size + 1.
  if (pos != size) {
    luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 1,
                  "position out of bounds");
  }
  // Read before the shift overwrites it; it stays on the stack as the result.
  lua_geti(L, 1, pos);
  for (; pos < size; pos++) {
    meter.Tick(kStepsPerElement);
    lua_geti(L, 1, pos + 1);
    lua_seti(L, 1, pos);
  }
  meter.Flush();
  lua_pushnil(L);
  // After the shift pos is the old last slot, which now holds a duplicate or the removed element.
  lua_seti(L, 1, pos);
  return 1;
}

void AddField(lua_State* L, luaL_Buffer* b, lua_Integer i) {
  lua_geti(L, 1, i);
  // Numbers pass as well, as they convert to text. luaL_addvalue then needs the value on top of
  // the stack and pops it.
  if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
               static_cast<LUAI_UACINT>(i));
  }
  luaL_addvalue(b);
}

int Concat(lua_State* L) {
  WorkMeter meter{L};
  lua_Integer last = Length(L, 1, kRead);
  size_t lsep = 0;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  lua_Integer i = luaL_optinteger(L, 3, 1);
  last = luaL_optinteger(L, 4, last);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  // Stops before the last element, so separators fall only between elements and i never steps past
  // the largest integer. A range with i > last gives an empty string.
  for (; i < last; i++) {
    meter.Tick(kStepsPerElement);
    AddField(L, &b, i);
    luaL_addlstring(&b, sep, lsep);
  }
  if (i == last) AddField(L, &b, i);
  meter.Flush();
  luaL_pushresult(&b);
  return 1;
}

int Unpack(lua_State* L) {
  lua_Integer i = luaL_optinteger(L, 2, 1);
  const lua_Integer e = luaL_opt(L, luaL_checkinteger, 3, luaL_len(L, 1));
  if (i > e) return 0;
  // Holds the count minus one until the ++n below: 1 to 3 gives 2, then 3. Unsigned arithmetic
  // keeps the span right even from a far negative start.
  lua_Unsigned n = static_cast<lua_Unsigned>(e) - i;
  if (n >= static_cast<unsigned int>(INT_MAX) || !lua_checkstack(L, static_cast<int>(++n))) {
    return luaL_error(L, "too many results to unpack");
  }
  // Charged in full before anything is pushed, and after the size check: 3 results cost 12 units.
  LuaState::Charge(L, static_cast<int64_t>(n) * kStepsPerElement);
  for (; i < e; i++) lua_geti(L, 1, i);
  // The last element is pushed apart, so i need not pass e, which may be the largest integer.
  lua_geti(L, 1, e);
  return static_cast<int>(n);
}

int Move(lua_State* L) {
  WorkMeter meter{L};
  const lua_Integer f = luaL_checkinteger(L, 2);
  const lua_Integer e = luaL_checkinteger(L, 3);
  const lua_Integer t = luaL_checkinteger(L, 4);
  const int tt = !lua_isnoneornil(L, 5) ? 5 : 1;
  CheckTable(L, 1, kRead);
  CheckTable(L, tt, kWrite);
  if (e >= f) {
    // Keeps e - f + 1 from overflowing; it can only do so when f is zero or negative.
    luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
    const lua_Integer n = e - f + 1;
    // The last slot written is t + n - 1, which must still be a valid integer.
    luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
    // Copies upwards unless the target starts inside the source range of the same table. Moving
    // 1..3 to 2 must go downwards (3 to 4, 2 to 3, 1 to 2); upwards, element 1 would overwrite 2
    // before it was read.
    if (t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ))) {
      for (lua_Integer i = 0; i < n; i++) {
        meter.Tick(kStepsPerElement);
        lua_geti(L, 1, f + i);
        lua_seti(L, tt, t + i);
      }
    } else {
      for (lua_Integer i = n - 1; i >= 0; i--) {
        meter.Tick(kStepsPerElement);
        lua_geti(L, 1, f + i);
        lua_seti(L, tt, t + i);
      }
    }
  }
  meter.Flush();
  lua_pushvalue(L, tt);
  return 1;
}

// The order sort uses when it is given none, one comparison at a time against the budget.
int CountedLess(lua_State* L) {
  LuaState::Charge(L, kStepsPerElement);
  // Uses the language's own less-than, so __lt metamethods still apply.
  lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
  return 1;
}

int CountedOrder(lua_State* L) {
  LuaState::Charge(L, kStepsPerElement);
  lua_pushvalue(L, lua_upvalueindex(1));
  // Puts the script's function, held as upvalue 1, below the two values, where lua_call expects
  // it.
  lua_insert(L, 1);
  lua_call(L, 2, 1);
  return 1;
}

// Upvalue 1: the library's sort, which then compares through a counted function.
int Sort(lua_State* L) {
  CheckTable(L, 1, kRead | kWrite | kLength);
  if (lua_isnoneornil(L, 2)) {
    // Extra arguments are dropped so that the counted function lands at index 2, where the
    // library's sort looks for its order.
    lua_settop(L, 1);
    lua_pushcfunction(L, CountedLess);
  } else {
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    // Takes the script's function off index 2 as its upvalue and leaves the closure in that place.
    lua_pushcclosure(L, CountedOrder, 1);
  }
  return Delegate(L);
}

// ---- string ------------------------------------------------------------------------------------------

// Copying a short piece is cheaper than an instruction.
constexpr lua_Integer kCopiesPerStep = 16;

size_t StartPosition(lua_Integer pos, size_t len) {
  if (pos > 0) return static_cast<size_t>(pos);
  if (pos == 0) return 1;
  if (pos < -static_cast<lua_Integer>(len)) return 1;
  // Negative positions count from the end: in 5 bytes, -2 gives 5 - 2 + 1 = 4. The unsigned sum
  // wraps back to the right value.
  return len + static_cast<size_t>(pos) + 1;
}

size_t EndPosition(lua_State* L, int arg, lua_Integer def, size_t len) {
  const lua_Integer pos = luaL_optinteger(L, arg, def);
  if (pos > static_cast<lua_Integer>(len)) return len;
  if (pos >= 0) return static_cast<size_t>(pos);
  // An end before the first byte becomes 0, which makes the range empty, where StartPosition would
  // give 1.
  if (pos < -static_cast<lua_Integer>(len)) return 0;
  return len + static_cast<size_t>(pos) + 1;
}

// Upvalue 1: the library's rep. A result beyond the memory cap fails at once in the library; below it,
// the copies are counted as well as the bytes, since copying an empty string costs a step all the same.
int Rep(lua_State* L) {
  size_t length = 0;
  size_t separator = 0;
  luaL_checklstring(L, 1, &length);
  const lua_Integer n = luaL_checkinteger(L, 2);
  luaL_optlstring(L, 3, "", &separator);
  const size_t cap = LuaState::From(L).Limits().memoryBytes;
  // Divides instead of multiplying, so a huge n cannot overflow; two empty strings are let through
  // first, as they would divide by zero.
  const bool fits = length + separator == 0 || static_cast<lua_Unsigned>(n) <= cap / (length + separator);
  // 100 copies cost 100 / 16 + 1 = 7 units; zero or negative counts cost nothing.
  if (n > 0 && fits) LuaState::Charge(L, n / kCopiesPerStep + 1);
  return Delegate(L);
}

// Upvalue 1: the library's byte; every byte pushed is a step.
int Byte(lua_State* L) {
  size_t len = 0;
  luaL_checklstring(L, 1, &len);
  const size_t first = StartPosition(luaL_optinteger(L, 2, 1), len);
  // With no end given, the range is the one byte at first.
  const size_t last = EndPosition(L, 3, static_cast<lua_Integer>(first), len);
  if (first <= last) LuaState::Charge(L, static_cast<int64_t>(last - first + 1));
  return Delegate(L);
}

// ---- utf8 ---------------------------------------------------------------------------------------------

// Decoding reads a few bytes per step.
constexpr int64_t kBytesPerDecodeStep = 4;

lua_Integer Utf8Position(lua_Integer pos, size_t len) {
  if (pos >= 0) return pos;
  // The unsigned negation gives the distance from the end even for the smallest integer. Positions
  // before the text become 0; positive ones pass unchanged, so callers check the upper bound.
  if (0u - static_cast<size_t>(pos) > len) return 0;
  return static_cast<lua_Integer>(len) + pos + 1;
}

// Upvalue 1: the library's utf8.len.
int Utf8Len(lua_State* L) {
  size_t len = 0;
  luaL_checklstring(L, 1, &len);
  lua_Integer first = Utf8Position(luaL_optinteger(L, 2, 1), len);
  lua_Integer last = Utf8Position(luaL_optinteger(L, 3, -1), len);
  // The decrement inside the check makes first zero-based after its lower bound was tested. One
  // past the end is allowed, so an empty text is accepted.
  luaL_argcheck(L, 1 <= first && --first <= static_cast<lua_Integer>(len), 2, "initial position out of bounds");
  luaL_argcheck(L, --last < static_cast<lua_Integer>(len), 3, "final position out of bounds");
  // 12 bytes from start to end give first 0 and last 11, so 12 / 4 = 3 units; fewer than 4 bytes
  // cost none.
  if (first <= last) LuaState::Charge(L, (last - first + 1) / kBytesPerDecodeStep);
  return Delegate(L);
}

// Upvalue 1: the library's utf8.codepoint; every code point pushed is a step.
int Utf8Codepoint(lua_State* L) {
  size_t len = 0;
  luaL_checklstring(L, 1, &len);
  const lua_Integer first = Utf8Position(luaL_optinteger(L, 2, 1), len);
  const lua_Integer last = Utf8Position(luaL_optinteger(L, 3, first), len);
  luaL_argcheck(L, first >= 1, 2, "out of bounds");
  luaL_argcheck(L, last <= static_cast<lua_Integer>(len), 3, "out of bounds");
  // Counts bytes, which is at least the number of code points in the range.
  if (first <= last) LuaState::Charge(L, last - first + 1);
  return Delegate(L);
}

// Upvalue 1: the library's utf8.offset; it walks at most n characters or the whole text.
int Utf8Offset(lua_State* L) {
  size_t len = 0;
  luaL_checklstring(L, 1, &len);
  const lua_Integer n = luaL_checkinteger(L, 2);
  // Without a start, counting forward begins at the first byte and counting backward just past the
  // last.
  lua_Integer first = n >= 0 ? 1 : static_cast<lua_Integer>(len) + 1;
  first = Utf8Position(luaL_optinteger(L, 3, first), len);
  luaL_argcheck(L, 1 <= first && --first <= static_cast<lua_Integer>(len), 3, "position out of bounds");
  // Negated as unsigned, because the smallest integer has no positive counterpart.
  const lua_Unsigned steps = n < 0 ? 0u - static_cast<lua_Unsigned>(n) : static_cast<lua_Unsigned>(n);
  // The smaller figure counts: n = 1000 on 40 bytes costs 10 units.
  LuaState::Charge(L, static_cast<int64_t>(std::min<lua_Unsigned>(steps, len / kBytesPerDecodeStep)));
  return Delegate(L);
}

// ---- base -----------------------------------------------------------------------------------------------

// Upvalue 1: the library's tonumber, which reads the whole of a text.
int ToNumber(lua_State* L) {
  if (!lua_isnoneornil(L, 2)) {
    // The arguments are checked before the charge, so a wrong call raises its error without paying
    // for the text.
    const lua_Integer base = luaL_checkinteger(L, 2);
    luaL_checktype(L, 1, LUA_TSTRING);
    luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
  } else {
    luaL_checkany(L, 1);
  }
  // Only strings are read digit by digit: 40 characters cost 10 units, a number none.
  if (lua_type(L, 1) == LUA_TSTRING) LuaState::Charge(L, static_cast<int64_t>(lua_rawlen(L, 1) / kBytesPerDecodeStep));
  return Delegate(L);
}

// Upvalue 1: the library's collectgarbage. A full collection visits the whole state.
int CollectGarbage(lua_State* L) {
  static const char* const options[] = {"stop",       "restart",   "collect",      "count",       "step", "setpause",
                                        "setstepmul", "isrunning", "generational", "incremental", nullptr};
  const int option = luaL_checkoption(L, 1, "collect", options);
  // These are places in the list above, "collect" and "step", so its order must not change. A
  // missing argument counts as "collect".
  if (option == 2 || option == 4) {
    // One unit per 16 bytes in use: 1 MiB costs 65536.
    LuaState::Charge(L, static_cast<int64_t>(LuaState::From(L).MemoryInUse() / 16));
  }
  return Delegate(L);
}

// setmetatable, refusing a metatable that would make the table finalized.
int SetMetatable(lua_State* L) {
  const int type = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argexpected(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table");
  if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) return luaL_error(L, "cannot change a protected metatable");
  if (type == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    // A raw lookup, as Lua itself does not search for __gc through a metatable's own metatable.
    // Lua marks an object for finalization when the metatable is set, so a __gc added to it later
    // has no effect on this table.
    luaL_argcheck(L, lua_rawget(L, 2) == LUA_TNIL, 2, "scripts may not set finalizers (__gc)");
    lua_pop(L, 1);
  }
  // Leaves the metatable or nil on top for lua_setmetatable to pop, and the table as the result.
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// ---- installation -----------------------------------------------------------------------------------

void Replace(lua_State* L, int library, const char* name, lua_CFunction fn) {
  lua_pushcfunction(L, fn);
  lua_setfield(L, library, name);
}

void Wrap(lua_State* L, int library, const char* name, lua_CFunction fn) {
  lua_getfield(L, library, name);
  // The original on top of the stack becomes upvalue 1, which Delegate calls. Wrap each function
  // once per state: a wrapper around a wrapper would find itself in upvalue 1 and call itself
  // without end.
  lua_pushcclosure(L, fn, 1);
  lua_setfield(L, library, name);
}

void InLibrary(lua_State* L, const char* library, void (*install)(lua_State*, int)) {
  if (library) {
    lua_getglobal(L, library);
  } else {
    lua_pushglobaltable(L);
  }
  // Passes an absolute index, which stays right while install pushes and pops values.
  install(L, lua_gettop(L));
  lua_pop(L, 1);
}

}  // namespace

// Each library is fetched from the globals by name, so it must exist there when this runs. Scripts
// that took a function out of a library earlier would keep the uncounted one, so this belongs
// before any script.
void InstallCountedLibrary(lua_State* L) {
  InLibrary(L, nullptr, [](lua_State* L, int base) {
    Replace(L, base, "setmetatable", Guarded<SetMetatable>);
    Wrap(L, base, "tonumber", Guarded<ToNumber>);
    Wrap(L, base, "collectgarbage", Guarded<CollectGarbage>);
  });
  InLibrary(L, LUA_TABLIBNAME, [](lua_State* L, int table) {
    Replace(L, table, "insert", Guarded<Insert>);
    Replace(L, table, "remove", Guarded<Remove>);
    Replace(L, table, "concat", Guarded<Concat>);
    Replace(L, table, "unpack", Guarded<Unpack>);
    Replace(L, table, "move", Guarded<Move>);
    Wrap(L, table, "sort", Guarded<Sort>);
  });
  InLibrary(L, LUA_STRLIBNAME, [](lua_State* L, int string) {
    Wrap(L, string, "rep", Guarded<Rep>);
    Wrap(L, string, "byte", Guarded<Byte>);
    Replace(L, string, "find", Guarded<pattern::Find>);
    Replace(L, string, "match", Guarded<pattern::Match>);
    Replace(L, string, "gmatch", Guarded<pattern::Gmatch>);
    Replace(L, string, "gsub", Guarded<pattern::Gsub>);
  });
  InLibrary(L, LUA_UTF8LIBNAME, [](lua_State* L, int utf8) {
    Wrap(L, utf8, "len", Guarded<Utf8Len>);
    Wrap(L, utf8, "codepoint", Guarded<Utf8Codepoint>);
    Wrap(L, utf8, "offset", Guarded<Utf8Offset>);
  });
}

}  // namespace engine
