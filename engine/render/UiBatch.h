#pragma once
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/ui/Color.h"

namespace engine {

class GlyphCache;

/// Screen-space quads drawn in the order given, in as few draw calls as textures allow: pictures from
/// one sprite texture, glyphs from the glyph cache's bitmap and plain colours share one call. A frame's
/// quads are uploaded once at its end and kept, so an unchanged frame is drawn again without them.
class UiBatch {
 public:
  enum class Fill : uint8_t { Picture = 0, Glyph = 1, Plain = 2 };
  /// Corners counter-clockwise from the lower left, in pixels of the game's screen (y up).
  using Corners = std::array<glm::vec2, 4>;

  /// Needs a current GL 3.3 context; glyphs may be null (then no glyph is drawn).
  explicit UiBatch(GlyphCache* glyphs);
  ~UiBatch();
  UiBatch(const UiBatch&) = delete;
  UiBatch& operator=(const UiBatch&) = delete;

  bool Ok() const { return program_ != 0; }
  /// Starts a frame drawn over the screen's rectangle of the window.
  void Begin(glm::ivec2 origin, glm::ivec2 size);
  /// Pictures from now on come from this texture.
  void UseTexture(uint32_t texture);
  /// One quad; uv counter-clockwise from the lower left like the corners.
  void Add(const Corners& corners, const Corners& uv, const Color& color, Fill fill);
  /// Draws what was added so far, before the glyph bitmap changes under it; the frame is then not kept.
  void Flush();
  /// Draws the rest of the frame and keeps it.
  void End();
  /// Draws the last kept frame again over the screen's rectangle; false when none is kept.
  bool Redraw(glm::ivec2 origin, glm::ivec2 size);
  int DrawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
    float fill;
  };
  /// Vertices drawn with one picture texture.
  struct Run {
    uint32_t texture;
    int first;
    int count;
  };
  void SetState(glm::ivec2 origin, glm::ivec2 size);
  void UploadGlyphs();
  void Upload();
  void DrawRuns(const std::vector<Run>& runs);

  GlyphCache* glyphs_;
  uint32_t program_ = 0;
  uint32_t vao_ = 0, vbo_ = 0;
  uint32_t glyphTexture_ = 0;
  uint32_t texture_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  std::vector<Run> keptRuns_;  // the last whole frame, still in the vertex buffer
  bool kept_ = false;
  bool flushed_ = false;  // this frame was drawn in parts
  int drawCalls_ = 0;
};

}  // namespace engine
