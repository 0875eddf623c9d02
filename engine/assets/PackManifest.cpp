/*
 * Turns the manifest JSON into a name-ordered map from pack to direct dependencies and back, and
 * answers questions from that map. Load fetches the asset's bytes out of an open pack and hands
 * them to Parse, which fills the map through SetDependencies. The transitive query walks the map
 * by asking for direct dependencies again and again. A dependency need not be listed itself; it
 * then counts as a pack that needs nothing.
 */
#include "engine/assets/PackManifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <set>

#include "engine/assets/ResourcePack.h"
#include "engine/assets/Resources.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

bool IsNameList(const nlohmann::json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) { return v.is_string(); });
}

}  // namespace

std::optional<PackManifest> PackManifest::Load(const ResourcePack& pack) {
  const std::optional<std::string> text = pack.LoadBytes(assetName);
  const std::string label = pack.Label() + ":" + std::string(assetName);
  if (!text) {
    Log::Error(label + ": no pack manifest");
    return std::nullopt;
  }
  return Parse(*text, label);
}

std::optional<PackManifest> PackManifest::Parse(std::string_view text, std::string_view label) {
  const std::optional<nlohmann::json> doc = ParseJsonText(text, label);
  if (!doc) return std::nullopt;
  // The order of the tests matters: indexing a const document with a key it lacks is undefined, so
  // contains must pass before "packs" is read.
  const bool shaped = doc->is_object() && doc->size() == 1 && doc->contains("packs") && (*doc)["packs"].is_object();
  if (!shaped) {
    Log::Error(std::string(label) + ": a pack manifest is one object {\"packs\": {...}}");
    return std::nullopt;
  }
  PackManifest manifest;
  for (const auto& [name, dependencies] : (*doc)["packs"].items()) {
    if (!IsNameList(dependencies)) {
      Log::Error(std::string(label) + ": /packs/" + name + ": dependencies must be a list of pack names");
      return std::nullopt;
    }
    manifest.SetDependencies(name, dependencies.get<std::vector<std::string>>());
  }
  return manifest;
}

std::string PackManifest::ToText() const {
  // Starts as an object rather than null, so an empty manifest writes {"packs": {}}, which Parse
  // accepts.
  nlohmann::json packs = nlohmann::json::object();
  for (const auto& [name, dependencies] : packs_) packs[name] = dependencies;
  return nlohmann::json{{"packs", packs}}.dump(2) + "\n";
}

void PackManifest::SetDependencies(const std::string& pack, std::vector<std::string> dependencies) {
  packs_.insert_or_assign(pack, std::move(dependencies));
}

std::vector<std::string> PackManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  names.reserve(packs_.size());
  for (const auto& entry : packs_) names.push_back(entry.first);
  return names;
}

std::vector<std::string> PackManifest::GetDirectDependencies(std::string_view pack) const {
  const auto found = packs_.find(pack);
  return found == packs_.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> PackManifest::GetAllDependencies(std::string_view pack) const {
  std::vector<std::string> all;
  // Seeding the set with pack itself keeps it out of the result even when dependencies form a
  // cycle.
  std::set<std::string, std::less<>> seen{std::string(pack)};
  std::deque<std::string> queue{std::string(pack)};
  while (!queue.empty()) {
    const std::string next = std::move(queue.front());
    queue.pop_front();
    for (const std::string& dependency : GetDirectDependencies(next)) {
      // A name enters the queue once, so cycles end. With A: [B, C] and B: [C, A], asking for A
      // adds B and C, then finds C and A already seen, giving B, C.
      if (!seen.insert(dependency).second) continue;
      all.push_back(dependency);
      queue.push_back(dependency);
    }
  }
  return all;
}

}  // namespace engine
