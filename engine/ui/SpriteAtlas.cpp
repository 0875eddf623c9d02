/*
 * Builds a name-to-sprite index from JSON text, all or nothing: one malformed entry rejects the
 * whole atlas. Load fetches the text and hands it to Parse, which checks the document's shape
 * before reading entries, each of which gets its own copy of the shared texture name.
 */
#include "engine/ui/SpriteAtlas.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// [x, y, width, height] or, for a picture drawn nine-sliced, [x, y, width, height, border].
bool ReadSprite(const nlohmann::json& value, Sprite& out) {
  if (!value.is_array() || (value.size() != 4 && value.size() != 5)) return false;
  for (const auto& n : value) {
    if (!n.is_number()) return false;
  }
  const glm::vec2 origin(value[0].get<float>(), value[1].get<float>());
  const glm::vec2 size(value[2].get<float>(), value[3].get<float>());
  const float border = value.size() == 5 ? value[4].get<float>() : 0.0f;
  // Zero sizes pass; negative ones would put max below min.
  if (size.x < 0 || size.y < 0 || border < 0) return false;
  // The file gives a size, the sprite keeps corners: [10, 20, 32, 16] becomes (10, 20) to (42,
  // 36).
  out.rect = {origin, origin + size};
  out.border = border;
  return true;
}

std::optional<SpriteAtlas> Fail(std::string_view label, const std::string& message) {
  Log::Error("atlas " + std::string(label) + ": " + message);
  return std::nullopt;
}

}  // namespace

std::optional<SpriteAtlas> SpriteAtlas::Load(const Resources& resources, std::string_view path) {
  const std::optional<std::string> text = resources.LoadText(path);
  if (!text) return Fail(path, "no such resource");
  return Parse(*text, path);
}

std::optional<SpriteAtlas> SpriteAtlas::Parse(std::string_view text, std::string_view label) {
  const std::optional<nlohmann::json> doc = ParseJsonText(text, label);
  if (!doc) return std::nullopt;
  if (!doc->is_object() || !doc->contains("texture") || !(*doc)["texture"].is_string()) {
    return Fail(label, "expected an object with a texture name");
  }
  // A missing key yields a null value, which the object check below then refuses; the reference
  // keeps the returned copy alive through the loop.
  const nlohmann::json& sprites = doc->value("sprites", nlohmann::json());
  if (!sprites.is_object()) return Fail(label, "expected \"sprites\": an object of name -> [x, y, width, height]");
  SpriteAtlas atlas;
  atlas.texture_ = (*doc)["texture"].get<std::string>();
  for (const auto& [name, value] : sprites.items()) {
    Sprite sprite{name, atlas.texture_, {}};
    if (!ReadSprite(value, sprite)) {
      return Fail(label, "sprite \"" + name + "\": expected [x, y, width, height] or [x, y, width, height, border]");
    }
    atlas.sprites_.emplace(name, std::move(sprite));
  }
  return atlas;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
  // The map's transparent comparison lets a string_view be looked up without building a string.
  // The pointer refers into the map, so it must not outlive the atlas.
  const auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine
