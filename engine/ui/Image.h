#pragma once
#include <optional>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class ComponentRegistry;

/// A picture from a sprite atlas, tinted by its colour. Without a sprite it draws a plain rectangle.
class Image : public Graphic {
 public:
  /// Resolves a sprite named in a file from its atlas.
  void Awake() override;

  /// Shows a copy of sprite; null leaves the image empty.
  void SetSprite(const Sprite* sprite);
  /// The sprite shown, or null.
  const Sprite* GetSprite() const { return sprite_ ? &*sprite_ : nullptr; }
  /// The name a file gave or the shown sprite's name; empty for none.
  const std::string& SpriteName() const { return spriteName_; }
  /// Makes the rectangle the sprite's size in texture pixels; nothing without a sprite.
  void SetNativeSize();

 private:
  friend void RegisterUIComponents(ComponentRegistry& registry);

  std::string spriteName_;
  std::string atlas_ = "Atlas/UIAtlas";
  std::optional<Sprite> sprite_;
};

}  // namespace engine
