#pragma once
// Functions Lua calls (bindings) must not let a C++ exception cross Lua's C frames, which skips Lua's
// own bookkeeping: Guarded<F> turns one into a Lua error "host error: <what>", raised once the
// binding's C++ objects are gone. Lua errors raised by F itself pass through unchanged.
#include <cstddef>
#include <exception>

struct lua_State;

namespace engine {
namespace detail {
inline constexpr size_t kHostErrorBytes = 256;
void CopyHostError(char (&out)[kHostErrorBytes], const char* what) noexcept;
[[noreturn]] void RaiseHostError(lua_State* L, const char* what);
}  // namespace detail

template <int (*F)(lua_State*)>
int Guarded(lua_State* L) noexcept {
  char what[detail::kHostErrorBytes];
  try {
    return F(L);
  } catch (const std::exception& e) {
    detail::CopyHostError(what, e.what());
  } catch (...) {
    detail::CopyHostError(what, "an exception that is no std::exception");
  }
  detail::RaiseHostError(L, what);
}

}  // namespace engine
