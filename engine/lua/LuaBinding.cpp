/*
 * Carries a caught exception's text into a Lua error through a fixed buffer, cutting longer text
 * to 255 bytes and a zero.
 */
#include "engine/lua/LuaBinding.h"

#include <lua.hpp>

#include <cstring>

namespace engine::detail {

void CopyHostError(char (&out)[kHostErrorBytes], const char* what) noexcept {
  std::strncpy(out, what ? what : "", kHostErrorBytes - 1);
  out[kHostErrorBytes - 1] = '\0';
}

void RaiseHostError(lua_State* L, const char* what) {
  luaL_error(L, "host error: %s", what);
  __builtin_unreachable();
}

}  // namespace engine::detail
