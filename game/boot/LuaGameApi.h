#pragma once
// What scripts may reach of the game: the global table `game` (log, profile, match tuning, rival
// names, match events) and handles of components. The README's "Scripts" section lists it.
struct lua_State;

namespace engine {
class Component;
class LuaState;
}  // namespace engine

class LuaGameApi {
 public:
  /// Sets the global `game` and the component handle type in state; false after an error line.
  static bool Install(engine::LuaState& state);
  /// Pushes a handle of component that notices its destruction (fields `name` and `alive`).
  static void PushComponent(lua_State* L, engine::Component& component);
};
