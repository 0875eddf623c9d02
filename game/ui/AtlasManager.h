#pragma once
#include <string>

#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteAtlas.h"
#include "foundation/MonoSingletonBase.h"

/// Looks UI pictures up by name in the one sprite atlas "Atlas/UIAtlas".
class AtlasManager : public MonoSingletonBase<AtlasManager> {
 public:
  const engine::SpriteAtlas* uiAtlas = nullptr;  // kept by the engine's UI for the engine's life

  /// Loads the atlas.
  void Init() override;
  /// The sprite of that name; nothing (with a log line naming it) when the atlas has none.
  const engine::Sprite* GetSprite(const std::string& spriteName);
};
