/*
 * Turns the canvas trees and the immediate labels into batched quads in the Render stage, or
 * repeats the last frame when its fingerprint matches. A node's rectangle goes from its own space
 * to the canvas and on to screen pixels with y up; images become one quad or nine, and each
 * visible glyph gets one quad and another for its shadow. Quads cover those added before them, so
 * the order of the walk is the stacking order. The glyph cache may run full in mid-frame, which is
 * why it can flush the batch.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/FontFinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

constexpr const char* kFontFamily = "WenQuanYi Micro Hei";
constexpr char32_t kFontSample = U'中';
constexpr float kPressedShade = 0.8f;
constexpr float kDisabledShade = 0.6f;
constexpr float kPressedPush = 4.0f;  // canvas units a pressed button sinks
const Color kShadow{0.0f, 0.0f, 0.0f, 0.55f};

const UiBatch::Corners kWholeTexture = {glm::vec2(0, 1), {1, 1}, {1, 0}, {0, 0}};

Color Shade(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

// The point at fractions (u, v) of a quad given by its corners.
glm::vec2 Lerp2(const UiBatch::Corners& q, float u, float v) { return q[0] + (q[1] - q[0]) * u + (q[3] - q[0]) * v; }

Rect Bounds(const UiBatch::Corners& q) {
  Rect r{q[0], q[0]};
  for (const glm::vec2& p : q) {
    r.min = glm::min(r.min, p);
    r.max = glm::max(r.max, p);
  }
  return r;
}

}  // namespace

// Without a usable font glyphs_ stays null and the UI draws without text. The cache is settled
// before the batch is made, because the batch keeps the bare pointer.
UiRenderer::UiRenderer(Engine& engine) : engine_(engine) {
  if (const std::optional<FontFile> font = FindFont(kFontFamily, kFontSample)) {
    glyphs_ = std::make_unique<GlyphCache>(*font);
    if (!glyphs_->Ok()) glyphs_.reset();
  }
  batch_ = std::make_unique<UiBatch>(glyphs_.get());
  if (!batch_->Ok()) return;
  // Quads placed with the old bitmap are drawn before it is emptied.
  if (glyphs_) glyphs_->OnFull([this] { batch_->Flush(); });
  engine_.AddStageHandler(Stage::Render, *this);
}

UiRenderer::~UiRenderer() {
  if (Ok()) engine_.RemoveStageHandler(Stage::Render, *this);
}

void UiRenderer::RunStage(Stage stage) {
  if (stage != Stage::Render) return;
  const Screen& screen = engine_.screen();
  if (screen.width <= 0 || screen.height <= 0) return;
  UISystem& ui = engine_.Get<UISystem>();
  ui.RootCanvases(canvases_);
  // Nothing the quads are made from changed: last frame's are drawn again as they are.
  const uint64_t print = fingerprint_.Of(screen, canvases_, ui.Gui(), glyphs_ ? glyphs_->Generation() : 0);
  if (print == lastPrint_ && batch_->Redraw({screen.x, screen.y}, {screen.width, screen.height})) return;
  // The print holds the glyph generation from before the build, so a build that empties the bitmap
  // will not match next time and the frame is built again.
  lastPrint_ = print;
  ++rebuilds_;
  batch_->Begin({screen.x, screen.y}, {screen.width, screen.height});
  for (const Canvas* canvas : canvases_) {
    const CanvasView view{canvas, canvas->ScaleFactor(), canvas->Size() * 0.5f};
    DrawNode(canvas->transform(), view, 0.0f);
  }
  DrawLabels();
  batch_->End();
}

// push is passed by value, so a pressed button sinks with everything under it while its siblings
// stay; a pressed button inside another sinks 8 units.
void UiRenderer::DrawNode(const Transform& node, const CanvasView& view, float push) {
  const GameObject& object = node.gameObject();
  if (!object.ActiveSelf()) return;
  if (const auto* button = object.GetComponent<Button>(); button && button->IsPressed() && button->IsInteractable()) {
    push += kPressedPush;
  }
  if (const auto* image = object.GetComponent<Image>(); image && image->IsActiveAndEnabled()) {
    DrawImage(*image, view, push);
  }
  if (const auto* text = object.GetComponent<Text>(); text && text->IsActiveAndEnabled()) DrawText(*text, view, push);
  for (const Transform* child : node.Children()) DrawNode(*child, view, push);
}

UiBatch::Corners UiRenderer::ScreenCorners(const Transform& node, const CanvasView& view, float push) const {
  const auto* rect = node.gameObject().GetComponent<RectTransform>();
  const Rect local = rect ? rect->LocalRect() : Rect{};
  const glm::vec2 corners[4] = {local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
  const Transform& canvas = view.canvas->transform();
  UiBatch::Corners out;
  for (int k = 0; k < 4; ++k) {
    const glm::vec3 onCanvas = canvas.InverseTransformPoint(node.TransformPoint(glm::vec3(corners[k], 0.0f)));
    // Canvas space has its origin at the centre. On an 800 x 600 canvas at scale 1.5 that origin
    // goes to (400, 300) and then to pixel (600, 450); a push of 4 makes it (600, 444).
    out[k] = (glm::vec2(onCanvas) + view.half - glm::vec2(0.0f, push)) * view.scale;
  }
  return out;
}

void UiRenderer::DrawImage(const Image& image, const CanvasView& view, float push) {
  Color color = image.color;
  if (const auto* selectable = image.GetComponent<Selectable>()) {
    // Disabled is tested first: a selectable both pressed and disabled gets 0.6, not 0.8.
    if (!selectable->IsInteractable()) {
      color = Shade(color, kDisabledShade);
    } else if (selectable->IsPressed()) {
      color = Shade(color, kPressedShade);
    }
  }
  if (color.a <= 0.0f) return;
  const UiBatch::Corners corners = ScreenCorners(image.transform(), view, push);
  const Sprite* sprite = image.GetSprite();
  const Texture* texture = sprite ? TextureFor(sprite->texture) : nullptr;
  if (!texture) {
    batch_->Add(corners, kWholeTexture, color, UiBatch::Fill::Plain);
    return;
  }
  batch_->UseTexture(texture->Id());
  if (sprite->border > 0.0f) {
    DrawSliced(corners, *sprite, *texture, view.scale, color);
    return;
  }
  const glm::vec2 size(texture->Width(), texture->Height());
  // The rect is in texture pixels, so dividing by the size gives fractions: rows 16 to 48 of 64
  // become 0.25 and 0.75.
  const glm::vec2 low = sprite->rect.min / size, high = sprite->rect.max / size;
  // Index rows run down from the top; the quad's v runs up.
  const UiBatch::Corners uv = {glm::vec2(low.x, high.y), {high.x, high.y}, {high.x, low.y}, {low.x, low.y}};
  batch_->Add(corners, uv, color, UiBatch::Fill::Picture);
}

// Cuts the quad and the sprite into three by three pieces. The corner pieces keep their size, the
// edges stretch one way and the middle both.
void UiRenderer::DrawSliced(const UiBatch::Corners& corners, const Sprite& sprite, const Texture& texture, float scale,
                            const Color& color) {
  // Side lengths rather than a bounding box, so a rotated quad keeps its border. The zero test
  // guards the divisions below.
  const float width = glm::length(corners[1] - corners[0]);
  const float height = glm::length(corners[3] - corners[0]);
  if (width <= 0.0f || height <= 0.0f) return;
  // The border keeps its size on screen, shrinking only when the quad is smaller than two borders.
  const float border = sprite.border * scale;
  // A border of 12 at scale 2 is 24 pixels: on a side of 200 it takes 0.12, on a side of 30 it is
  // held to 0.5 and the middle strip shrinks to nothing.
  const float bu = std::min(border / width, 0.5f), bv = std::min(border / height, 0.5f);
  const float quadU[4] = {0.0f, bu, 1.0f - bu, 1.0f};
  const float quadV[4] = {0.0f, bv, 1.0f - bv, 1.0f};
  const glm::vec2 size(texture.Width(), texture.Height());
  const Rect& r = sprite.rect;
  // Held to half the rect so that the two edges cannot cross: border 12 in a 20 x 40 rect gives
  // 10.
  const float edge = std::min({sprite.border, r.Size().x * 0.5f, r.Size().y * 0.5f});
  const float texU[4] = {r.min.x / size.x, (r.min.x + edge) / size.x, (r.max.x - edge) / size.x, r.max.x / size.x};
  // v up on the quad is texture rows upward from the sprite's bottom edge.
  const float texV[4] = {r.max.y / size.y, (r.max.y - edge) / size.y, (r.min.y + edge) / size.y, r.min.y / size.y};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const UiBatch::Corners quad = {Lerp2(corners, quadU[i], quadV[j]), Lerp2(corners, quadU[i + 1], quadV[j]),
                                     Lerp2(corners, quadU[i + 1], quadV[j + 1]),
                                     Lerp2(corners, quadU[i], quadV[j + 1])};
      const UiBatch::Corners uv = {
          glm::vec2(texU[i], texV[j]), {texU[i + 1], texV[j]}, {texU[i + 1], texV[j + 1]}, {texU[i], texV[j + 1]}};
      batch_->Add(quad, uv, color, UiBatch::Fill::Picture);
    }
  }
}

// Text is laid out in the upright bounds of its rectangle, so a rotated label keeps level lines.
// The font size follows the canvas scale and is rounded: 14 at 1.5 is 21 pixels.
void UiRenderer::DrawText(const Text& text, const CanvasView& view, float push) {
  if (text.text.empty() || text.color.a <= 0.0f) return;
  const Rect box = Bounds(ScreenCorners(text.transform(), view, push));
  const int pixels = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * view.scale));
  DrawString(text.text, pixels, box, static_cast<int>(text.alignment), text.color);
}

// Labels come after the canvases, so they lie on top. Their rects and font sizes are taken as
// screen pixels, with no canvas scale; on a screen 600 high, y 10 to 40 becomes 560 to 590.
void UiRenderer::DrawLabels() {
  const float height = static_cast<float>(engine_.screen().height);
  for (const GuiLabel& label : engine_.Get<UISystem>().Gui().Labels()) {
    // Immediate labels measure from the top-left corner, y down.
    const Rect box{{label.rect.min.x, height - label.rect.max.y}, {label.rect.max.x, height - label.rect.min.y}};
    DrawString(label.text, label.style.fontSize, box, static_cast<int>(label.style.alignment), label.style.color);
  }
}

void UiRenderer::DrawString(const std::string& text, int pixels, const Rect& box, int alignment, const Color& color) {
  if (!glyphs_ || text.empty()) return;
  const auto anchor = static_cast<TextAnchor>(std::clamp(alignment, 0, 8));
  const int generation = glyphs_->Generation();
  layout_.LayOut(*glyphs_, text, pixels, box, anchor, placed_);
  // Emptied midway for room: the places from before are stale, so lay it out again in the fresh bitmap.
  if (glyphs_->Generation() != generation) layout_.LayOut(*glyphs_, text, pixels, box, anchor, placed_);
  // One pixel of shadow for each 14 of font size, but at least 1: 28 pixels give 2, 6 give 1.
  const float offset = std::max(1.0f, std::round(static_cast<float>(pixels) / 14.0f));
  // Follows the text's alpha, so fading text takes its shadow along: 0.5 gives 0.275.
  const Color shadow{kShadow.r, kShadow.g, kShadow.b, kShadow.a * color.a};
  constexpr float kTexel = 1.0f / GlyphCache::kSize;
  // The whole string's shadows go down before its first glyph, so no shadow darkens a neighbouring
  // letter.
  for (const bool isShadow : {true, false}) {
    const glm::vec2 shift = isShadow ? glm::vec2(offset, -offset) : glm::vec2(0.0f);
    for (const PlacedGlyph& g : placed_) {
      if (g.glyph.width == 0) continue;
      const glm::vec2 low = glm::vec2(g.x, g.y) + shift;
      const glm::vec2 high = low + glm::vec2(g.glyph.width, g.glyph.height);
      const float u0 = g.glyph.x * kTexel, u1 = (g.glyph.x + g.glyph.width) * kTexel;
      const float v0 = g.glyph.y * kTexel, v1 = (g.glyph.y + g.glyph.height) * kTexel;
      // Bitmap rows run down, so the lower corners take v1.
      batch_->Add({low, {high.x, low.y}, high, {low.x, high.y}}, {glm::vec2(u0, v1), {u1, v1}, {u1, v0}, {u0, v0}},
                  isShadow ? shadow : color, UiBatch::Fill::Glyph);
    }
  }
}

// Failures are stored as null too, so a missing texture is looked for and logged once per name,
// not at each rebuild. The pointer returned belongs to textures_.
const Texture* UiRenderer::TextureFor(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();
  std::unique_ptr<Texture> texture;
  // A name without a dot is kept whole, since rfind then gives npos.
  const std::string stem = name.substr(0, name.rfind('.'));
  if (const auto file = engine_.Get<Resources>().FindFile(stem, {".png"})) {
    std::string error;
    texture = Texture::Load(*file, error);
    if (!texture) Log::Error("ui: texture " + name + ": " + error + "; its pictures draw as plain colour");
  } else {
    Log::Error("ui: no texture " + name + "; its pictures draw as plain colour");
  }
  return textures_.emplace(name, std::move(texture)).first->second.get();
}

}  // namespace engine
