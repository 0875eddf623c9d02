/*
 * Gives scripts a global table of C functions that check their Lua arguments, read or change live
 * game objects, and raise a script error on bad input or when the needed object is not in the
 * scene. Match listeners gather in registry tables, one per event, which a single C++ listener per
 * controller walks when the event fires. Component handles are userdata around a reference that
 * turns null when its component is destroyed, so a script may keep one for longer. Install has to
 * run on a state before handles are pushed there.
 */
#include "boot/LuaGameApi.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/AINameData.h"
#include "data/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaBinding.h"
#include "engine/lua/LuaState.h"
#include "foundation/GameRoot.h"

// Lua raises errors with a long jump, which skips C++ destructors: every function here raises only
// while it holds nothing that needs one, and leaves the game work to plain functions. Each is
// registered through engine::Guarded, so a C++ exception becomes a script error.
namespace {

constexpr const char* kComponentMeta = "dinoherd.Component";
// Registry keys of the listener lists: { owner = the match controller's id, fn, fn, ... }.
constexpr const char* kStartListeners = "dinoherd.onMatchStart";
constexpr const char* kEndListeners = "dinoherd.onMatchEnd";

// A rival name is shown above a herd: a few words, not a book.
constexpr size_t kMaxNameBytes = 64;
constexpr int kMaxRivalNames = 1000;
constexpr float kMaxMoveSpeed = 1000;
constexpr float kMaxIntervalTime = 3600;

enum Tuning { kMoveSpeed, kGroupCount, kMaxGenerateCount, kIntervalTime };
// luaL_checkoption answers with the index of the matching name, so the names must stand in the
// order of Tuning, with the null last. GetTuning and SetTuning treat intervalTime as their default
// case, so a new entry needs its own case in both.
const char* const kTuningNames[] = {"moveSpeed", "groupCount", "maxGenerateCount", "intervalTime", nullptr};

// The result is never null: luaL_error jumps out instead of returning, so callers use the pointer
// without a test.
GameControl* RequireControl(lua_State* L) {
  GameControl* control = GameControl::Instance();
  if (!control) luaL_error(L, "no match controller in the scene");
  return control;
}

// Searches the scene on each call instead of caching, so no pointer to an earlier scene's
// generator is kept.
WanderDinasourGenerator* RequireGenerator(lua_State* L) {
  auto* generator = GameRoot::Current().engine().FindObjectOfType<WanderDinasourGenerator>();
  if (!generator) luaL_error(L, "no wanderer generator in the scene");
  return generator;
}

// The number as the float the game keeps, or nothing when it has no finite float value.
std::optional<float> AsFloat(double value) {
  // The range is tested before the cast, because converting a double beyond float's range is
  // undefined in C++. Tiny values still pass and may round to 0, which CheckPositive then refuses.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(value);
}

int Log(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  // The explicit length keeps text with embedded zero bytes whole.
  engine::LuaState::From(L).ScriptLog(std::string_view(text, length));
  return 0;
}

int Profile(lua_State* L) {
  const PlayerData& profile = *PlayerData::Instance();
  lua_createtable(L, 0, 3);
  lua_pushinteger(L, profile.Score());
  lua_setfield(L, -2, "score");
  lua_pushinteger(L, profile.HightCount());
  lua_setfield(L, -2, "bestSize");
  // Without a nickname the key is left out, so a script reads the field as nil.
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
      // Reads the speed in effect, not the groupMoveSpeed field that SetTuning writes; a script
      // gets nil while there is none.
      const std::optional<float> speed = control->MoveSpeedInEffect();
      if (speed) {
        lua_pushnumber(L, *speed);
      } else {
        lua_pushnil(L);
      }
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

// Both bounds are inclusive. luaL_checkinteger also takes a float with a whole value, such as 3.0,
// and refuses 3.5. Callers pass bounds that fit an int, so their casts lose nothing.
lua_Integer CheckWhole(lua_State* L, int arg, lua_Integer min, lua_Integer max) {
  const lua_Integer value = luaL_checkinteger(L, arg);
  // luaL_argcheck is a macro, so the message is built only when the check fails.
  luaL_argcheck(L, value >= min && value <= max, arg, lua_pushfstring(L, "must lie in %I..%I", min, max));
  return value;
}

// Checked as the float the game will keep: 1e300 would become inf there, and 5e-324 would become 0.
float CheckPositive(lua_State* L, int arg, float max) {
  // NaN and the infinities come back empty from AsFloat and fail the same check as a value out of
  // range.
  const std::optional<float> value = AsFloat(luaL_checknumber(L, arg));
  luaL_argcheck(L, value && *value > 0 && *value <= max, arg,
                lua_pushfstring(L, "must be a positive number of at most %d", static_cast<int>(max)));
  return *value;
}

int SetTuning(lua_State* L) {
  switch (luaL_checkoption(L, 1, nullptr, kTuningNames)) {
    case kMoveSpeed:
      // The right side of an assignment is evaluated first, so a bad value is reported before a
      // missing controller, and nothing is written in either case.
      RequireControl(L)->groupMoveSpeed = CheckPositive(L, 2, kMaxMoveSpeed);
      break;
    case kGroupCount:
      // Ten herds at most: the match's colour table has ten entries.
      RequireControl(L)->groupCount = static_cast<int>(CheckWhole(L, 2, 1, 10));
      break;
    case kMaxGenerateCount:
      RequireGenerator(L)->maxGenerateCount = static_cast<int>(CheckWhole(L, 2, 0, 100000));
      break;
    default:
      RequireGenerator(L)->intervalTime = CheckPositive(L, 2, kMaxIntervalTime);
      break;
  }
  return 0;
}

// Well-formed UTF-8 without control characters: text the HUD can draw.
bool IsPrintableUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F) return false;
      ++i;
      continue;
    }
    // 0 marks a byte that cannot start a sequence: a stray continuation byte (0x80 to 0xBF), or
    // 0xC0 and 0xC1, which could only begin overlong forms.
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
    // The shift keeps just the payload bits of the lead byte. For E4 B8 AD the length is 3 and the
    // mask 0x0F, so code goes 0x4, 0x138, 0x4E2D.
    char32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs this length. E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong; ED A0 80 decodes to 0xD800, a surrogate, and is refused too.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Returns only for a usable name. The length is checked before the UTF-8 scan, which bounds the
// scan's work; 64 bytes hold 21 Chinese characters of three bytes each.
void CheckName(lua_State* L, int arg, const char* name, size_t length) {
  luaL_argcheck(L, length > 0, arg, "a rival name must not be empty");
  luaL_argcheck(L, length <= kMaxNameBytes, arg,
                lua_pushfstring(L, "a rival name is at most %d bytes", static_cast<int>(kMaxNameBytes)));
  luaL_argcheck(L, IsPrintableUtf8(std::string_view(name, length)), arg,
                "a rival name must be UTF-8 text without control characters");
}

int AddRivalName(lua_State* L) {
  size_t cnLength = 0;
  const char* cn = luaL_checklstring(L, 1, &cnLength);
  CheckName(L, 1, cn, cnLength);
  // Without a second argument the first name serves for both languages. esLength starts as
  // cnLength because luaL_checklstring, which would set it, is not called then.
  size_t esLength = cnLength;
  const char* es = lua_isnoneornil(L, 2) ? cn : luaL_checklstring(L, 2, &esLength);
  CheckName(L, 2, es, esLength);
  AINameData& names = *AINameData::Instance();
  // At the limit even a pair that is already present raises an error, since AddName is not reached
  // to return false.
  if (names.GetDataRow() >= kMaxRivalNames) return luaL_error(L, "at most %d rival names", kMaxRivalNames);
  // The strings are built after the last check that can raise, and are destroyed when this
  // statement ends.
  const bool added = names.AddName(std::string(cn, cnLength), std::string(es, esLength));
  lua_pushboolean(L, added);
  return 1;
}

// One game listener per event and match controller calls the whole list under one budget.
void AddListener(GameControl& control, engine::LuaState& state, engine::LuaRef list, bool atStart) {
  const char* what = atStart ? "game.onMatchStart listener" : "game.onMatchEnd listener";
  // The weak pointer keeps a controller's listener from holding a replaced interpreter alive; once
  // the state is gone the listener does nothing. Copies of the listener share one reference to the
  // list.
  auto listener = [weak = state.weak_from_this(), held = std::make_shared<engine::LuaRef>(std::move(list)), what] {
    if (const auto alive = weak.lock()) alive->CallEach(*held, what);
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
  const char* key = atStart ? kStartListeners : kEndListeners;
  const auto owner = static_cast<lua_Integer>(control->InstanceId());
  // Drops extra arguments, which fixes the layout for the rest: the function at index 1 and the
  // list at index 2, whichever branch supplies it.
  lua_settop(L, 1);
  bool current = false;
  if (lua_getfield(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) {
    lua_getfield(L, 2, "owner");
    // A list made for an earlier controller fails this comparison, so its functions are not
    // carried over to the new one.
    current = lua_tointeger(L, -1) == owner;
    lua_pop(L, 1);
  }
  if (!current) {
    // A new controller (a new scene) starts a new list.
    lua_settop(L, 1);
    lua_createtable(L, 1, 1);
    lua_pushinteger(L, owner);
    lua_setfield(L, 2, "owner");
    engine::LuaState& state = engine::LuaState::From(L);
    lua_pushvalue(L, 2);
    // The reference is taken from the copy just pushed, so the registry and the listener share one
    // table. Functions appended later reach the listener without another AddListener call.
    AddListener(*control, state, state.PopRef(L), atStart);
    lua_pushvalue(L, 2);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
  }
  lua_pushvalue(L, 1);
  // The string key "owner" does not count towards the raw length, so the first function lands at 1
  // and the third at 3. A function registered twice is stored twice.
  lua_rawseti(L, 2, static_cast<lua_Integer>(lua_rawlen(L, 2)) + 1);
  return 0;
}

int OnMatchStart(lua_State* L) { return Subscribe(L, true); }
int OnMatchEnd(lua_State* L) { return Subscribe(L, false); }

const luaL_Reg kGameFunctions[] = {
    {"log", engine::Guarded<Log>},
    {"profile", engine::Guarded<Profile>},
    {"getTuning", engine::Guarded<GetTuning>},
    {"setTuning", engine::Guarded<SetTuning>},
    {"addRivalName", engine::Guarded<AddRivalName>},
    {"onMatchStart", engine::Guarded<OnMatchStart>},
    {"onMatchEnd", engine::Guarded<OnMatchEnd>},
    {nullptr, nullptr},
};

using ComponentHandle = engine::Ref<engine::Component>;

int ComponentIndex(lua_State* L) {
  const auto* handle = static_cast<ComponentHandle*>(luaL_checkudata(L, 1, kComponentMeta));
  const char* key = luaL_checkstring(L, 2);
  // Once the component is destroyed this is null: "alive" reads false, and "name" falls through to
  // nil like an unknown key.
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

// Leaves an empty handle behind, which Lua may free without a destructor; a second run is harmless.
int ComponentCollect(lua_State* L) {
  *static_cast<ComponentHandle*>(luaL_checkudata(L, 1, kComponentMeta)) = ComponentHandle();
  return 0;
}

const luaL_Reg kComponentMethods[] = {
    {"__index", engine::Guarded<ComponentIndex>},
    {"__gc", engine::Guarded<ComponentCollect>},
    {nullptr, nullptr},
};

}  // namespace

bool LuaGameApi::Install(engine::LuaState& state) {
  return state.Protected([](lua_State* L) {
    luaL_newmetatable(L, kComponentMeta);
    luaL_setfuncs(L, kComponentMethods, 0);
    // getmetatable(handle) answers this instead of the table, so no script reaches __gc.
    lua_pushliteral(L, "locked");
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
    luaL_newlib(L, kGameFunctions);
    lua_setglobal(L, "game");
  });
}

void LuaGameApi::PushComponent(lua_State* L, engine::Component& component) {
  // The handle is constructed before the metatable is attached, because __gc assigns to the handle
  // and must not meet raw memory.
  void* block = lua_newuserdatauv(L, sizeof(ComponentHandle), 0);
  new (block) ComponentHandle(&component);
  luaL_setmetatable(L, kComponentMeta);
}
