#include "boot/LuaMgr.h"

#include <lua.hpp>

#include "boot/LuaGameApi.h"
#include "boot/ResourceMgr.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "foundation/GameRoot.h"

namespace {
// Hot-fix scripts are small; these stop a broken or hostile one long before a player would notice.
// Memory is kept tight because of Lua's own tables: keys chosen to share one hash chain make the
// rehash that grows a table cost the square of its keys, in one instruction no limit can cut. At
// 16 MB that was 19 s; at 4 MB the largest such table rehashes in about a second.
constexpr engine::LuaLimits kLimits{.memoryBytes = 4u << 20, .instructionBudget = 10'000'000};

struct LuaHostState {
  std::shared_ptr<engine::LuaState> luaEnv;
};
}  // namespace

std::shared_ptr<engine::LuaState>& LuaMgr::luaEnv() { return GameRoot::Current().Get<LuaHostState>().luaEnv; }

void LuaMgr::Awake() {
  Init();
  HotFix();
}

void LuaMgr::Init() {
  evnDic.clear();
  luaEnv() = engine::LuaState::Create(kLimits);
  if (!luaEnv()) return;
  // A recorded or replayed run pins the calendar and the random draws scripts see, so it plays alike.
  engine::Engine& engine = gameObject().engine();
  if (const auto* pin = engine.Find<engine::LuaWorldPin>()) {
    engine::LuaWorldPin pinned = *pin;
    pinned.elapsed = [&engine] { return engine.time().TimeSinceStart(); };
    luaEnv()->Pin(std::move(pinned));
  }
  // The path line is the script's doing, so it keeps to the scripts' log rate: a loop of requires
  // cannot flood the log. The loader lives inside the state, so the pointer outlives it.
  luaEnv()->SetModuleLoader([lua = luaEnv().get()](const std::string& filePath) {
    lua->ScriptLog(filePath);
    return GameRoot::Current().engine().Get<engine::Resources>().LoadText(filePath);
  });
  LuaGameApi::Install(*luaEnv());
}

void LuaMgr::HotFix() {
  if (!luaEnv()) return;
  for (const std::string& script : ResourceMgr::Instance()->LoadAllLuaSctipt()) {
    if (!luaEnv()->Run(script, "chunk")) return;
  }
}

const engine::LuaRef* LuaMgr::CreateLuaSciptEnv(const std::string& scriptEnvName, engine::Component* compt) {
  if (evnDic.contains(scriptEnvName)) {
    engine::Log::Error("exit same name " + scriptEnvName);
    return nullptr;
  }
  if (!luaEnv()) return nullptr;
  engine::LuaRef env = luaEnv()->NewTable();
  {
    engine::LuaRef meta = luaEnv()->NewTable();
    if (!luaEnv()->SetField(meta, "__index", luaEnv()->Globals()) || !luaEnv()->SetMetatable(env, meta)) return nullptr;
  }  // the environment keeps its metatable alive
  if (compt) {
    engine::LuaRef self;
    luaEnv()->Protected([&](lua_State* L) {
      LuaGameApi::PushComponent(L, *compt);
      self = luaEnv()->PopRef(L);
    });
    if (!luaEnv()->SetField(env, "self", self)) return nullptr;
  }
  return &evnDic.emplace(scriptEnvName, std::move(env)).first->second;
}

void LuaMgr::DisposLuaScriptEnv(const std::string& scriptEnvName) {
  if (evnDic.erase(scriptEnvName) == 0) engine::Log::Info("not exit " + scriptEnvName);
}

bool LuaMgr::ExecuteLua(const std::string& scriptEnvName, const std::string& path) {
  const auto env = evnDic.find(scriptEnvName);
  if (env == evnDic.end()) {
    engine::Log::Info("not exit " + scriptEnvName);
    return false;
  }
  const std::optional<std::string> text = LoadLuaScript(path);
  if (!text) {
    engine::Log::Error("Script is null " + path);
    return false;
  }
  return luaEnv()->Run(*text, scriptEnvName, &env->second);
}

std::optional<std::string> LuaMgr::LoadLuaScript(const std::string& filePath) {
  std::optional<std::string> text = GameRoot::Current().engine().Get<engine::Resources>().LoadText(filePath);
  if (!text) engine::Log::Error("Load Fail " + filePath);
  return text;
}
