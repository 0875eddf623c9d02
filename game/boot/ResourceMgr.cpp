#include "boot/ResourceMgr.h"

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace {
std::string_view LastPathElement(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

void ResourceMgr::Init() { gameObject().MarkPersistent(); }

std::optional<engine::TextAsset> ResourceMgr::LoadCSV(const std::string& pathName) {
  if (!FromBuiltIn()) {
    LogPackLoadFail(csvBundleName);
    return std::nullopt;
  }
  std::optional<std::string> text = engine::Engine::Current().Get<::engine::Resources>().LoadText(pathName);
  if (!text) return std::nullopt;
  return engine::TextAsset{std::string(LastPathElement(pathName)), std::move(*text)};
}

engine::GameObject* ResourceMgr::LoadUIPanel(const std::string& panelName) {
  if (!FromBuiltIn()) {
    LogPackLoadFail(panelBundleName);
    return nullptr;
  }
  return ResourcesLoadPrefab("UI/Panel/" + panelName, panelName);
}

std::vector<std::string> ResourceMgr::LoadAllLuaSctipt() {
  std::vector<std::string> scripts;
  if (!FromBuiltIn()) {
    LogPackLoadFail(luaBundleName);
    return scripts;
  }
  for (engine::TextAsset& script : engine::Engine::Current().Get<::engine::Resources>().LoadAllTexts("Lua")) {
    engine::Log::Info("Hot Fix " + script.name);
    scripts.push_back(std::move(script.text));
  }
  return scripts;
}

engine::GameObject* ResourceMgr::ResourcesLoadPrefab(const std::string& path, const std::string& name) {
  engine::Engine& engine = engine::Engine::Current();
  const auto doc = engine.Get<::engine::Resources>().LoadTemplateIfPresent(path);
  if (!doc) {
    engine::Log::Warning(path + " load fail");
    return nullptr;
  }
  engine::GameObject* instance =
      engine::ObjectFile::Instantiate(engine, *doc, engine.Get<::engine::Resources>().TemplateLabel(path));
  if (instance) instance->name = name;
  return instance;
}

void ResourceMgr::LogPackLoadFail(std::string_view bundleName) {
  engine::Log::Error(std::string(bundleName) + " load fail");
}
