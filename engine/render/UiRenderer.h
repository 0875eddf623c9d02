#pragma once
#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Stage.h"
#include "engine/render/GlyphCache.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/render/UiBatch.h"
#include "engine/render/UiFingerprint.h"

namespace engine {

class Canvas;
class Engine;
class Image;
class Text;
class Transform;
struct Color;
struct Sprite;

/// The UI half of the render stage, after the scene: every root canvas from the lowest sorting order up,
/// each object's images and labels before its children's, then the frame's immediate labels. Pictures
/// come from the sprites' atlas textures, text from the CJK font fontconfig finds, with a soft shadow
/// so it reads over any ground. A pressed button is drawn darker and pushed down. The quads are built
/// again only when something they are made from changed (UiFingerprint); else last frame's are drawn.
class UiRenderer : public StageHandler {
 public:
  /// Needs a current GL 3.3 context; registers itself after the handlers already in the render stage.
  explicit UiRenderer(Engine& engine);
  ~UiRenderer() override;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// False when the shader did not build (nothing is drawn then); the reason is in the log.
  bool Ok() const { return batch_ && batch_->Ok(); }
  void RunStage(Stage stage) override;
  int DrawCalls() const { return batch_ ? batch_->DrawCalls() : 0; }
  /// Frames whose quads were built afresh so far.
  int Rebuilds() const { return rebuilds_; }

 private:
  struct CanvasView {
    const Canvas* canvas = nullptr;
    float scale = 1.0f;
    glm::vec2 half{0.0f};
  };

  void DrawNode(const Transform& node, const CanvasView& view, float push);
  void DrawImage(const Image& image, const CanvasView& view, float push);
  void DrawText(const Text& text, const CanvasView& view, float push);
  void DrawLabels();
  void DrawString(const std::string& text, int pixels, const Rect& box, int alignment, const Color& color);
  void DrawSliced(const UiBatch::Corners& corners, const Sprite& sprite, const Texture& texture, float scale,
                  const Color& color);
  UiBatch::Corners ScreenCorners(const Transform& node, const CanvasView& view, float push) const;
  const Texture* TextureFor(const std::string& name);

  Engine& engine_;
  std::unique_ptr<GlyphCache> glyphs_;
  std::unique_ptr<UiBatch> batch_;
  std::map<std::string, std::unique_ptr<Texture>, std::less<>> textures_;  // null: failed once, not retried
  TextLayout layout_;
  std::vector<PlacedGlyph> placed_;
  std::vector<Canvas*> canvases_;
  UiFingerprint fingerprint_;
  uint64_t lastPrint_ = 0;
  int rebuilds_ = 0;
};

}  // namespace engine
