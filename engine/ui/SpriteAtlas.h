#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/Sprite.h"

namespace engine {

class Resources;

/// Sprites looked up by name. The file is a JSON index:
/// { "texture": "Atlas/UIAtlas.png", "sprites": { "name": [x, y, width, height], ... } }
/// (y runs down from the texture's top row; a fifth number is a nine-slice border).
class SpriteAtlas {
 public:
  /// The atlas at a resource path (no extension); nothing after one error line when missing or malformed.
  static std::optional<SpriteAtlas> Load(const Resources& resources, std::string_view path);
  /// The atlas in text; label names it in error lines.
  static std::optional<SpriteAtlas> Parse(std::string_view text, std::string_view label);

  /// The sprite of that name, or null.
  const Sprite* Find(std::string_view name) const;
  int Count() const { return static_cast<int>(sprites_.size()); }
  const std::string& Texture() const { return texture_; }

 private:
  std::string texture_;
  std::map<std::string, Sprite, std::less<>> sprites_;
};

}  // namespace engine
