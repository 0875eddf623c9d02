/*
 * Binds the names used in files to component members, so renaming a string here breaks files that
 * use it, while renaming a member does not. The colour codec is specialized ahead of the
 * registrations because they need it for their colour fields. Some bindings write private members
 * directly, bypassing the setters and leaving Awake to settle the state.
 */
#include "engine/ui/UIComponents.h"

#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

/// A colour field is written "#RRGGBB" or "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  // A non-string and a malformed string fail alike, and out keeps its former value.
  static bool Read(const nlohmann::json& v, Color& out, LoadContext& ctx) {
    const std::optional<Color> color = v.is_string() ? Color::FromHtml(v.get<std::string>()) : std::nullopt;
    if (!color) return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""), false;
    out = *color;
    return true;
  }
};

namespace {

// Binds the fields shared by graphics and returns the typed binding, so the caller can chain its
// own.
template <class T>
ComponentBinding<T> RegisterGraphic(ComponentRegistry& registry, const std::string& name) {
  return registry.Register<T>(name).Field("color", &T::color).Field("raycastTarget", &T::raycastTarget);
}

}  // namespace

void RegisterUIComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("worldCamera", &Canvas::worldCamera);
  // The anchored position is written without a sync; as nothing is synced yet, Awake's first Sync
  // lets it win over the local position.
  registry.Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_);
  RegisterGraphic<Text>(registry, "Text")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment);
  RegisterGraphic<Image>(registry, "Image").Field("sprite", &Image::spriteName_).Field("atlas", &Image::atlas_);
  registry.Register<Button>("Button").Field("interactable", &Button::interactable);
  // The value arrives unclamped and notifies nobody; Slider::Awake brings it into range.
  registry.Register<Slider>("Slider")
      .Field("interactable", &Slider::interactable)
      .Field("value", &Slider::value_)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect);
}

}  // namespace engine
