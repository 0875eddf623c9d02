/*
 * Resolves sprite names against an atlas fetched on first need.
 */
#include "ui/AtlasManager.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/UISystem.h"

void AtlasManager::Init() { uiAtlas = gameObject().engine().Get<engine::UISystem>().Atlas("Atlas/UIAtlas"); }

const engine::Sprite* AtlasManager::GetSprite(const std::string& spriteName) {
  // While uiAtlas is null, each lookup asks for the atlas again.
  if (!uiAtlas) Init();
  const engine::Sprite* sprite = uiAtlas ? uiAtlas->Find(spriteName) : nullptr;
  if (!sprite) engine::Log::Info("图集中没有 " + spriteName + " 这个图片");
  return sprite;
}
