#pragma once
// The Lua script host: one sandboxed interpreter state for the run. At creation it runs every script
// delivered with the resources, so that scripts of a hot update take effect at the next start; it
// also keeps named script environments that read the globals but keep their own assignments.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/LuaState.h"
#include "foundation/MonoSingletonBase.h"

class LuaMgr : public MonoSingletonBase<LuaMgr> {
 public:
  /// The one interpreter state; every Init replaces it. Class-wide, kept per game root.
  static std::shared_ptr<engine::LuaState>& luaEnv();
  /// Script environments by name.
  std::map<std::string, engine::LuaRef> evnDic;

  void Awake() override;
  /// A new state with the module loader and the game bindings; environments of an older state are forgotten.
  void Init() override;
  /// Runs every script of ResourceMgr::LoadAllLuaSctipt in order; a failing script stops the rest.
  void HotFix();
  /// A new environment under scriptEnvName, with compt as `self` when given; null when the name is taken.
  const engine::LuaRef* CreateLuaSciptEnv(const std::string& scriptEnvName, engine::Component* compt);
  void DisposLuaScriptEnv(const std::string& scriptEnvName);
  /// Runs the built-in script at path in the named environment; false when it did not run to its end.
  bool ExecuteLua(const std::string& scriptEnvName, const std::string& path);
  /// The text of the built-in text resource at filePath; nothing after an error line.
  std::optional<std::string> LoadLuaScript(const std::string& filePath);
};
