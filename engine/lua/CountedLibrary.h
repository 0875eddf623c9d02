#pragma once
// Library functions whose work Lua does not count as instructions (one call of string.rep, table.move,
// table.concat, a pattern match or a sort may loop for hours in C) are replaced by versions that count
// their loops against the entry's budget (LuaState::Charge). Arguments are checked first, as the
// originals check them, so error messages read the same. setmetatable refuses finalizers: a __gc runs at
// whatever allocation starts a collection, in a host call, another script's listener or lua_close,
// where no entry and no budget of its own surrounds it; game scripts hold nothing that needs one.
struct lua_State;

namespace engine {

/// Replaces the functions in the opened base, string, table and utf8 libraries of L.
void InstallCountedLibrary(lua_State* L);

/// Meters C work in batches, so that a tight loop does not read the clock at every step.
struct WorkMeter {
  lua_State* L;
  long long pending = 0;
  void Tick(long long units) {
    pending += units;
    if (pending >= 1024) Flush();
  }
  void Flush();
};

}  // namespace engine
