#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Image::Awake() {
  if (spriteName_.empty() || sprite_ || !UISystem::HasCurrent()) return;
  const SpriteAtlas* atlas = UISystem::Current().Atlas(atlas_);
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
