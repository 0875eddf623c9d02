#include "boot/LuaGameApi.h"

#include <lua.hpp>

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/AINameData.h"
#include "data/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/lua/LuaState.h"

// Lua raises errors with a long jump, which skips C++ destructors: every function here raises only
// while it holds nothing that needs one, and leaves the game work to plain functions.
namespace {

constexpr const char* kComponentMeta = "dinoherd.Component";

enum Tuning { kMoveSpeed, kGroupCount, kMaxGenerateCount, kIntervalTime };
const char* const kTuningNames[] = {"moveSpeed", "groupCount", "maxGenerateCount", "intervalTime", nullptr};

GameControl* RequireControl(lua_State* L) {
  GameControl* control = GameControl::Instance();
  if (!control) luaL_error(L, "no match controller in the scene");
  return control;
}

WanderDinasourGenerator* RequireGenerator(lua_State* L) {
  auto* generator = engine::Engine::Current().FindObjectOfType<WanderDinasourGenerator>();
  if (!generator) luaL_error(L, "no wanderer generator in the scene");
  return generator;
}

int Log(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  engine::Log::Info(std::string_view(text, length));
  return 0;
}

int Profile(lua_State* L) {
  const PlayerData& profile = *PlayerData::Instance();
  lua_createtable(L, 0, 3);
  lua_pushinteger(L, profile.Score());
  lua_setfield(L, -2, "score");
  lua_pushinteger(L, profile.HightCount());
  lua_setfield(L, -2, "bestSize");
  if (const std::optional<std::string>& nickName = profile.NickName()) {
    lua_pushlstring(L, nickName->data(), nickName->size());
    lua_setfield(L, -2, "nickName");
  }
  return 1;
}

int GetTuning(lua_State* L) {
  switch (luaL_checkoption(L, 1, nullptr, kTuningNames)) {
    case kMoveSpeed: {
      const GameControl* control = RequireControl(L);
      const std::optional<float> speed = control->MoveSpeedInEffect();
      if (!speed) return 0;
      lua_pushnumber(L, *speed);
      return 1;
    }
    case kGroupCount:
      lua_pushinteger(L, RequireControl(L)->groupCount);
      return 1;
    case kMaxGenerateCount:
      lua_pushinteger(L, RequireGenerator(L)->maxGenerateCount);
      return 1;
    default:
      lua_pushnumber(L, RequireGenerator(L)->intervalTime);
      return 1;
  }
}

lua_Integer CheckWhole(lua_State* L, int arg, lua_Integer min, lua_Integer max) {
  const lua_Integer value = luaL_checkinteger(L, arg);
  luaL_argcheck(L, value >= min && value <= max, arg, lua_pushfstring(L, "must lie in %I..%I", min, max));
  return value;
}

float CheckPositive(lua_State* L, int arg) {
  const lua_Number value = luaL_checknumber(L, arg);
  luaL_argcheck(L, std::isfinite(value) && value > 0, arg, "must be a positive number");
  return static_cast<float>(value);
}

int SetTuning(lua_State* L) {
  switch (luaL_checkoption(L, 1, nullptr, kTuningNames)) {
    case kMoveSpeed:
      RequireControl(L)->groupMoveSpeed = CheckPositive(L, 2);
      break;
    case kGroupCount:
      // Ten herds at most: the match's colour table has ten entries.
      RequireControl(L)->groupCount = static_cast<int>(CheckWhole(L, 2, 1, 10));
      break;
    case kMaxGenerateCount:
      RequireGenerator(L)->maxGenerateCount = static_cast<int>(CheckWhole(L, 2, 0, 100000));
      break;
    default:
      RequireGenerator(L)->intervalTime = CheckPositive(L, 2);
      break;
  }
  return 0;
}

int AddRivalName(lua_State* L) {
  const char* cn = luaL_checkstring(L, 1);
  const char* es = luaL_optstring(L, 2, cn);
  luaL_argcheck(L, *cn != '\0' && *es != '\0', 1, "a rival name must not be empty");
  lua_pushboolean(L, AINameData::Instance()->AddName(cn, es));
  return 1;
}

void AddListener(GameControl& control, engine::LuaState& state, engine::LuaRef fn, bool atStart) {
  const char* what = atStart ? "game.onMatchStart listener" : "game.onMatchEnd listener";
  auto listener = [weak = state.weak_from_this(), held = std::make_shared<engine::LuaRef>(std::move(fn)), what] {
    if (const auto alive = weak.lock()) alive->Call(*held, what);
  };
  if (atStart) {
    control.AddMatchStartListener(std::move(listener));
  } else {
    control.AddMatchEndListener(std::move(listener));
  }
}

int Subscribe(lua_State* L, bool atStart) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  GameControl* control = RequireControl(L);
  lua_settop(L, 1);
  engine::LuaState& state = engine::LuaState::From(L);
  AddListener(*control, state, state.PopRef(L), atStart);
  return 0;
}

int OnMatchStart(lua_State* L) { return Subscribe(L, true); }
int OnMatchEnd(lua_State* L) { return Subscribe(L, false); }

const luaL_Reg kGameFunctions[] = {
    {"log", Log},
    {"profile", Profile},
    {"getTuning", GetTuning},
    {"setTuning", SetTuning},
    {"addRivalName", AddRivalName},
    {"onMatchStart", OnMatchStart},
    {"onMatchEnd", OnMatchEnd},
    {nullptr, nullptr},
};

using ComponentHandle = engine::Ref<engine::Component>;

int ComponentIndex(lua_State* L) {
  const auto* handle = static_cast<ComponentHandle*>(luaL_checkudata(L, 1, kComponentMeta));
  const char* key = luaL_checkstring(L, 2);
  const engine::Component* component = handle->Get();
  if (std::string_view(key) == "alive") {
    lua_pushboolean(L, component != nullptr);
  } else if (std::string_view(key) == "name" && component) {
    const std::string& name = component->gameObject().name;
    lua_pushlstring(L, name.data(), name.size());
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int ComponentCollect(lua_State* L) {
  static_cast<ComponentHandle*>(luaL_checkudata(L, 1, kComponentMeta))->~ComponentHandle();
  return 0;
}

const luaL_Reg kComponentMethods[] = {
    {"__index", ComponentIndex},
    {"__gc", ComponentCollect},
    {nullptr, nullptr},
};

}  // namespace

bool LuaGameApi::Install(engine::LuaState& state) {
  return state.Protected([](lua_State* L) {
    luaL_newmetatable(L, kComponentMeta);
    luaL_setfuncs(L, kComponentMethods, 0);
    lua_pop(L, 1);
    luaL_newlib(L, kGameFunctions);
    lua_setglobal(L, "game");
  });
}

void LuaGameApi::PushComponent(lua_State* L, engine::Component& component) {
  void* block = lua_newuserdatauv(L, sizeof(ComponentHandle), 0);
  new (block) ComponentHandle(&component);
  luaL_setmetatable(L, kComponentMeta);
}
