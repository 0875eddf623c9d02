#pragma once
// Lua's pattern matching (string.find, match, gmatch, gsub) with the same patterns, results and error
// messages as the standard library, but every matching step counted against the entry's budget: a
// backtracking pattern such as ("a*"):rep(20) .. "b" ends with the budget error instead of running for
// hours inside one C call.
struct lua_State;

namespace engine::pattern {

int Find(lua_State* L);
int Match(lua_State* L);
int Gmatch(lua_State* L);
int Gsub(lua_State* L);

}  // namespace engine::pattern
