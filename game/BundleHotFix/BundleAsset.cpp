/*
 * Turns the raw bytes of a pack entry into a text asset or a live object, choosing by the
 * extension of its path. A ".json" entry can be either, so the caller's choice of method decides.
 */
#include "BundleHotFix/BundleAsset.h"

#include <filesystem>

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"

namespace BundleHotFix {
namespace {

std::filesystem::path FileOf(const std::string& path) { return std::filesystem::path(path).filename(); }

bool IsTemplatePath(const std::string& path) {
  const std::filesystem::path ext = FileOf(path).extension();
  return ext == ".prefab" || ext == ".json";
}

}  // namespace

std::optional<engine::TextAsset> BundleAsset::AsText() const {
  const std::filesystem::path file = FileOf(path);
  if (!engine::IsTextExtension(file.extension())) return std::nullopt;
  return engine::TextAsset{file.stem().string(), bytes};
}

engine::GameObject* BundleAsset::Instantiate(engine::Engine& engine, const std::string& name) const {
  if (!IsTemplatePath(path)) return nullptr;
  // Valid JSON is not enough: an array or a bare number parses but is no template, so it gives
  // null too.
  const std::optional<nlohmann::json> doc = engine::ParseJsonText(bytes, Label());
  if (!doc || !doc->is_object()) return nullptr;
  engine::GameObject* instance = engine::ObjectFile::Instantiate(engine, *doc, Label());
  if (instance) instance->name = name;
  return instance;
}

}  // namespace BundleHotFix
