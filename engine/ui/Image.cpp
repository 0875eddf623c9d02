/*
 * Gives an image its sprite, either by name from an atlas when it awakes or directly from code.
 * The image holds its own copy, so SetNativeSize and drawing do not depend on the source sprite
 * staying alive.
 */
#include "engine/ui/Image.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Image::Awake() {
  auto* ui = gameObject().engine().Find<UISystem>();
  // A sprite already set from code wins over the atlas lookup.
  if (spriteName_.empty() || sprite_ || !ui) return;
  const SpriteAtlas* atlas = ui->Atlas(atlas_);
  const Sprite* sprite = atlas ? atlas->Find(spriteName_) : nullptr;
  if (!sprite) {
    Log::Warning("image " + gameObject().name + ": no sprite \"" + spriteName_ + "\" in " + atlas_);
    return;
  }
  sprite_ = *sprite;
}

void Image::SetSprite(const Sprite* sprite) {
  if (!sprite) {
    sprite_.reset();
    // With the name cleared too, a later Awake does not bring the old sprite back.
    spriteName_.clear();
    return;
  }
  sprite_ = *sprite;
  spriteName_ = sprite->name;
}

void Image::SetNativeSize() {
  RectTransform* rect = Rect();
  if (!sprite_ || !rect) return;
  rect->SetSize(sprite_->Size());
}

}  // namespace engine
