/*
 * Loads tables, UI panels and Lua scripts from the built-in resources or from asset packs, as
 * curLoadResType says. Assigning that field runs SwitchTo, which adds the pack source to the
 * engine's Resources or removes it. The engine owns the source; packSource_ only identifies it, is
 * set while it is installed, and lets OnDestroy take it out again.
 */
#include "boot/ResourceMgr.h"

#include <memory>

#include "BundleHotFix/AssetBundleSource.h"
#include "BundleHotFix/LoadAssetsManager.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace {
// "Data/CSV/AINameData" gives "AINameData"; a path without a slash comes back whole.
std::string_view LastPathElement(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void LogPackLoadFail(std::string_view bundleName) { engine::Log::Error(std::string(bundleName) + " load fail"); }
}  // namespace

void ResourceMgr::Init() { gameObject().MarkPersistent(); }

void ResourceMgr::OnDestroy() {
  if (!packSource_) return;
  // Find may give null, and then there is no list left to remove the source from.
  if (auto* resources = gameObject().engine().Find<engine::Resources>()) resources->RemoveSource(*packSource_);
  packSource_ = nullptr;
}

void ResourceMgr::SwitchTo(LoadResType mode) {
  // Must be read before value_ changes, because FromBuiltIn looks at that value.
  const bool wasPacks = !FromBuiltIn();
  curLoadResType.value_ = mode;
  // Assigning a mode on the same side changes nothing, so the source is never added twice and the
  // pack cache is kept.
  if (wasPacks == !FromBuiltIn()) return;
  // Packs and templates read before the switch may belong to files the update has since replaced.
  BundleHotFix::LoadAssetsManager::Instance()->UnLoadAllBundle();
  auto& resources = gameObject().engine().Get<engine::Resources>();
  if (wasPacks) {
    resources.RemoveSource(*packSource_);
    packSource_ = nullptr;
    return;
  }
  auto source = std::make_unique<BundleHotFix::AssetBundleSource>();
  // The pointer is taken before the move below gives ownership away; RemoveSource needs it later.
  packSource_ = source.get();
  resources.AddSourceInFront(std::move(source));
}

std::optional<engine::TextAsset> ResourceMgr::LoadCSV(const std::string& pathName) {
  // Packs are asked for the bare table name, while the built-in resources take the full path.
  if (!FromBuiltIn()) return AssetBundleLoadText(csvBundleName, LastPathElement(pathName));
  std::optional<std::string> text = gameObject().engine().Get<engine::Resources>().LoadText(pathName);
  if (!text) return std::nullopt;
  return engine::TextAsset{std::string(LastPathElement(pathName)), std::move(*text)};
}

engine::GameObject* ResourceMgr::LoadUIPanel(const std::string& panelName) {
  if (!FromBuiltIn()) return AssetBundleLoadPrefab(panelBundleName, panelName);
  return ResourcesLoadPrefab("UI/Panel/" + panelName, panelName);
}

std::vector<std::string> ResourceMgr::LoadAllLuaSctipt() {
  std::vector<engine::TextAsset> assets;
  // If the script pack is absent, assets stays empty and the caller gets no scripts, without an
  // error line.
  if (FromBuiltIn()) {
    assets = gameObject().engine().Get<engine::Resources>().LoadAllTexts("Lua");
  } else if (const auto pack = BundleHotFix::LoadAssetsManager::Instance()->GetAssetBundleByName(luaBundleName)) {
    assets = pack->LoadAllTexts();
  }
  std::vector<std::string> scripts;
  for (engine::TextAsset& script : assets) {
    engine::Log::Info("Hot Fix " + script.name);
    scripts.push_back(std::move(script.text));
  }
  return scripts;
}

engine::GameObject* ResourceMgr::ResourcesLoadPrefab(const std::string& path, const std::string& name) {
  engine::Engine& engine = gameObject().engine();
  const auto doc = engine.Get<engine::Resources>().LoadTemplateIfPresent(path);
  if (!doc) {
    engine::Log::Warning(path + " load fail");
    return nullptr;
  }
  engine::GameObject* instance =
      engine::ObjectFile::Instantiate(engine, *doc, engine.Get<engine::Resources>().TemplateLabel(path));
  // Renamed after instantiation, so the object carries the caller's name and not one from the
  // template.
  if (instance) instance->name = name;
  return instance;
}

engine::GameObject* ResourceMgr::AssetBundleLoadPrefab(std::string_view bundleName, const std::string& name) {
  const auto asset = BundleHotFix::LoadAssetsManager::Instance()->LoadAsset(bundleName, name);
  // A missing asset and a failed instantiation both end as null, with one error line that names
  // the pack.
  engine::GameObject* instance = asset ? asset->Instantiate(gameObject().engine(), name) : nullptr;
  if (!instance) LogPackLoadFail(bundleName);
  return instance;
}

std::optional<engine::TextAsset> ResourceMgr::AssetBundleLoadText(std::string_view bundleName, std::string_view name) {
  const auto asset = BundleHotFix::LoadAssetsManager::Instance()->LoadAsset(bundleName, name);
  std::optional<engine::TextAsset> text = asset ? asset->AsText() : std::nullopt;
  if (!text) LogPackLoadFail(bundleName);
  return text;
}
