/*
 * Gathers quads as triangles on the CPU, grouped into runs that share a picture texture, then
 * uploads them together and issues one draw per run. A frame goes Begin, then UseTexture and Add
 * in any mix, then End; Flush may draw part of it early. Redraw depends on the vertex buffer still
 * holding what End uploaded, so the runs are kept but the vertices need not be. Glyph rows changed
 * in the cache are copied over just before drawing.
 */
#include "engine/render/UiBatch.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

#include "engine/render/GlProgram.h"
#include "engine/render/GlyphCache.h"

namespace engine {
namespace {

// The fill kind travels as a float: adding 0.5 before the cut to int guards against a value just
// under 1 or 2, and flat keeps it constant over the triangle.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aFill;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
flat out int vFill;
void main() {
  vUv = aUv;
  vColor = aColor;
  vFill = int(aFill + 0.5);
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
})";

// The numbers tested are those of Fill. A glyph's red channel scales alpha alone, so its edges
// fade without darkening the colour.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vFill;
uniform sampler2D uPicture;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
  if (vFill == 0) fragColor = texture(uPicture, vUv) * vColor;
  else if (vFill == 1) fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
  else fragColor = vColor;
})";

// Two triangles per quad, from its four corners.
constexpr int kQuadOrder[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

UiBatch::UiBatch(GlyphCache* glyphs) : glyphs_(glyphs) {
  program_ = LinkProgram(kVertex, kFragment, "UI");
  if (!program_) return;
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uPicture"), 0);
  glUniform1i(glGetUniformLocation(program_, "uGlyphs"), 1);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  FloatAttribute(0, 2, sizeof(Vertex), offsetof(Vertex, position), false);
  FloatAttribute(1, 2, sizeof(Vertex), offsetof(Vertex, uv), false);
  FloatAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, color), false);
  FloatAttribute(3, 1, sizeof(Vertex), offsetof(Vertex, fill), false);
  glBindVertexArray(0);
  glGenTextures(1, &glyphTexture_);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphCache::kSize, GlyphCache::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The whole bitmap once, so that rows never written read as empty rather than undefined.
  if (glyphs_) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphCache::kSize, GlyphCache::kSize, GL_RED, GL_UNSIGNED_BYTE,
                    glyphs_->Pixels().data());
    // These rows were just sent; taking them here spares the first draw from sending them again.
    glyphs_->TakeDirtyRows();
  }
}

UiBatch::~UiBatch() {
  if (!program_) return;
  glDeleteTextures(1, &glyphTexture_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

void UiBatch::SetState(glm::ivec2 origin, glm::ivec2 size) {
  drawCalls_ = 0;
  glViewport(origin.x, origin.y, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that it adds up as coverage: 0.5 over an opaque pixel gives 0.5 +
  // 1 * 0.5 = 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  const glm::mat4 projection = glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y));
  glUniformMatrix4fv(glGetUniformLocation(program_, "uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
}

void UiBatch::Begin(glm::ivec2 origin, glm::ivec2 size) {
  vertices_.clear();
  runs_.clear();
  kept_ = false;
  flushed_ = false;
  texture_ = 0;
  SetState(origin, size);
}

void UiBatch::UseTexture(uint32_t texture) { texture_ = texture; }

void UiBatch::Add(const Corners& corners, const Corners& uv, const Color& color, Fill fill) {
  const int first = static_cast<int>(vertices_.size());
  // Comparing with the last run alone keeps the drawing order: textures 5, 5, 7, 5 make three
  // runs, not two.
  if (runs_.empty() || runs_.back().texture != texture_) runs_.push_back({texture_, first, 0});
  const glm::vec4 rgba(color.r, color.g, color.b, color.a);
  for (const int k : kQuadOrder) vertices_.push_back({corners[k], uv[k], rgba, static_cast<float>(fill)});
  runs_.back().count += 6;
}

void UiBatch::UploadGlyphs() {
  if (!glyphs_) return;
  const auto [first, end] = glyphs_->TakeDirtyRows();
  if (first >= end) return;
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphCache::kSize, end - first, GL_RED, GL_UNSIGNED_BYTE,
                  glyphs_->Pixels().data() + static_cast<size_t>(first) * GlyphCache::kSize);
}

void UiBatch::Upload() {
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
}

void UiBatch::DrawRuns(const std::vector<Run>& runs) {
  // Must come before the bindings below, since the upload binds the glyph texture to whichever
  // unit is active.
  UploadGlyphs();
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  for (const Run& run : runs) {
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    ++drawCalls_;
  }
  glBindVertexArray(0);
}

// Leaves texture_ and drawCalls_ alone, so later quads carry on with the same picture and the
// count covers the whole frame. With nothing pending it returns before setting flushed_, and the
// frame can still be kept.
void UiBatch::Flush() {
  if (vertices_.empty()) return;
  Upload();
  DrawRuns(runs_);
  vertices_.clear();
  runs_.clear();
  flushed_ = true;
}

void UiBatch::End() {
  if (!vertices_.empty()) {
    Upload();
    DrawRuns(runs_);
  }
  // Drawn in parts, the buffer holds only the frame's last part: nothing to draw again.
  kept_ = !flushed_;
  // A frame with no quads at all is kept as well: Redraw then draws no run and still returns true.
  keptRuns_.swap(runs_);
}

bool UiBatch::Redraw(glm::ivec2 origin, glm::ivec2 size) {
  if (!kept_) return false;
  SetState(origin, size);
  DrawRuns(keptRuns_);
  return true;
}

}  // namespace engine
