/*
 * Folds what the UI's picture depends on into one 64-bit number, so that two frames can be
 * compared without building either. Each Mix carries on from the same hash_, which Of starts
 * afresh, so order counts as much as content. Anything more the renderer comes to read must be
 * added here, or a change in it would leave the old picture standing.
 */
#include "engine/render/UiFingerprint.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

}  // namespace

void UiFingerprint::Mix(const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * kPrime;
}

void UiFingerprint::Mix(std::string_view text) {
  // The length goes first so that neighbours cannot run together: "ab", "c" and "a", "bc" feed
  // different bytes.
  Mix(text.size());
  Mix(text.data(), text.size());
}

uint64_t UiFingerprint::Of(const Screen& screen, const std::vector<Canvas*>& canvases, const ImmediateGui& gui,
                           int glyphGeneration) {
  hash_ = kOffset;
  Mix(screen);
  Mix(glyphGeneration);
  for (const Canvas* canvas : canvases) {
    Mix(canvas);
    Mix(canvas->ScaleFactor());
    Mix(canvas->Size());
    Node(canvas->transform());
  }
  for (const GuiLabel& label : gui.Labels()) {
    Mix(label.rect);
    Mix(label.style.fontSize);
    Mix(label.style.color);
    Mix(label.style.alignment);
    // The conversion matters: a std::string passed as it is would pick the template and hash the
    // string object's own bytes.
    Mix(std::string_view(label.text));
  }
  return hash_;
}

// Mirrors what UiRenderer::DrawNode reads, in the same walk.
void UiFingerprint::Node(const Transform& node) {
  const GameObject& object = node.gameObject();
  Mix(&object);
  Mix(object.ActiveSelf());
  // Nothing below an inactive object is drawn, so changes there force no rebuild.
  if (!object.ActiveSelf()) return;
  Mix(node.LocalPosition());
  Mix(node.LocalRotation());
  Mix(node.LocalScale());
  if (const auto* rect = object.GetComponent<RectTransform>()) {
    Mix(rect->anchorMin);
    Mix(rect->anchorMax);
    Mix(rect->pivot);
    Mix(rect->sizeDelta);
  }
  if (const auto* selectable = object.GetComponent<Selectable>()) {
    Mix(selectable->IsPressed());
    Mix(selectable->IsInteractable());
  }
  if (const auto* image = object.GetComponent<Image>(); image && image->IsActiveAndEnabled()) {
    Mix(image->color);
    if (const Sprite* sprite = image->GetSprite()) {
      Mix(std::string_view(sprite->texture));
      Mix(sprite->rect);
      Mix(sprite->border);
    } else {
      Mix(0);
    }
  }
  if (const auto* text = object.GetComponent<Text>(); text && text->IsActiveAndEnabled()) {
    Mix(text->color);
    Mix(text->fontSize);
    Mix(text->alignment);
    Mix(std::string_view(text->text));
  }
  // Without the count, a node's last child and its next sibling would feed the same bytes.
  Mix(node.Children().size());
  for (const Transform* child : node.Children()) Node(*child);
}

}  // namespace engine
