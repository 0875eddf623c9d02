#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/BlockShape.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlProgram.h"
#include "engine/visual/ModelRenderer.h"
#include "engine/visual/Visuals.h"

namespace engine {
namespace {

// Towards the sun: high and behind the default camera's left shoulder, so fronts and tops read apart.
const glm::vec3 kToLight = glm::normalize(glm::vec3(0.32f, 0.77f, -0.56f));
const glm::vec3 kSky(0.53f, 0.74f, 0.86f);
constexpr float kGroundHalfSize = 400.0f;
constexpr float kWalkRadiansPerSecond = 9.0f;
constexpr float kShadowRadius = 1.7f;
// A sphere holding every dinosaur shape, in model units.
constexpr float kBodyCentreHeight = 2.0f;
constexpr float kBodyRadius = 4.5f;

constexpr const char* kModelVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSlot;
layout(location = 3) in float aLimb;
layout(location = 4) in vec2 aHip;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 9) in vec3 iBody;
layout(location = 10) in vec3 iAccent;
layout(location = 11) in vec3 iPose;
uniform mat4 uViewProj;
out vec3 vColor;
out vec3 vNormal;
void main() {
  vec3 p = aPos;
  vec3 n = aNormal;
  if (aLimb > 0.5) {
    // The two leg pairs swing opposite ways: the same cosine, the sine negated.
    float c = iPose.x, s = aLimb > 1.5 ? -iPose.y : iPose.y;
    vec2 d = vec2(p.y - aHip.x, p.z - aHip.y);
    p.yz = aHip + vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    n.yz = vec2(c * n.y - s * n.z, s * n.y + c * n.z);
  } else {
    p.y += iPose.z;
  }
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vColor = aSlot < 0.5 ? iBody : (aSlot < 1.5 ? iAccent : vec3(0.07));
  vNormal = mat3(model) * n;
  gl_Position = uViewProj * model * vec4(p, 1.0);
})";

constexpr const char* kModelFragment = R"(#version 330 core
in vec3 vColor;
in vec3 vNormal;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
  float light = max(dot(normalize(vNormal), uToLight), 0.0);
  fragColor = vec4(vColor * (0.45 + 0.65 * light), 1.0);
})";

// Blocks: sized per instance, so bevels keep their width on long walls; the top and its bevel in the
// lighter tone, the sides darkening towards the foot.
constexpr const char* kBlockVertex = R"(#version 330 core
layout(location = 0) in vec3 aCorner;
layout(location = 1) in vec3 aInset;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec4 iPlace0;
layout(location = 4) in vec4 iPlace1;
layout(location = 5) in vec4 iPlace2;
layout(location = 6) in vec4 iPlace3;
layout(location = 7) in vec4 iHalfAndBevel;
layout(location = 8) in vec3 iSide;
layout(location = 9) in vec3 iTop;
uniform mat4 uViewProj;
out vec3 vColor;
out vec3 vNormal;
void main() {
  vec3 p = aCorner * iHalfAndBevel.xyz + aInset * iHalfAndBevel.w;
  float up = clamp((p.y + iHalfAndBevel.y) / max(2.0 * iHalfAndBevel.y, 0.001), 0.0, 1.0);
  vColor = aNormal.y > 0.3 ? iTop : iSide * mix(0.72, 1.0, up);
  mat4 place = mat4(iPlace0, iPlace1, iPlace2, iPlace3);
  vNormal = mat3(place) * aNormal;
  gl_Position = uViewProj * place * vec4(p, 1.0);
})";

constexpr const char* kGroundVertex = R"(#version 330 core
layout(location = 0) in vec2 aPlace;
uniform mat4 uViewProj;
out vec2 vPlace;
void main() {
  vPlace = aPlace;
  gl_Position = uViewProj * vec4(aPlace.x, 0.0, aPlace.y, 1.0);
})";

// Two close greens in 10-unit squares: enough contrast that scrolling reads, not enough to shout.
constexpr const char* kGroundFragment = R"(#version 330 core
in vec2 vPlace;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
  vec2 cell = floor(vPlace / 10.0);
  bool odd = mod(cell.x + cell.y, 2.0) > 0.5;
  vec3 green = odd ? vec3(0.42, 0.66, 0.33) : vec3(0.38, 0.61, 0.30);
  fragColor = vec4(green * (0.55 + 0.5 * uToLight.y), 1.0);
})";

constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPlace;
uniform mat4 uViewProj;
out vec2 vCorner;
void main() {
  vCorner = aCorner;
  vec2 xz = iPlace.xy + aCorner * iPlace.z;
  gl_Position = uViewProj * vec4(xz.x, 0.03, xz.y, 1.0);
})";

constexpr const char* kShadowFragment = R"(#version 330 core
in vec2 vCorner;
out vec4 fragColor;
void main() {
  float fade = 1.0 - smoothstep(0.35, 1.0, length(vCorner));
  fragColor = vec4(0.0, 0.0, 0.0, 0.42 * fade);
})";

// Trigonometry once per body rather than per vertex: the legs' swing as cosine and sine, and the bob.
const glm::vec3 kStill(1.0f, 0.0f, 0.0f);
glm::vec3 WalkPose(float phase) {
  const float swing = 0.6f * std::sin(phase);
  return {std::cos(swing), std::sin(swing), 0.1f * std::abs(std::sin(phase))};
}

glm::mat4 WorldMatrix(const glm::vec3& place, const Transform& t, const glm::vec3& scale) {
  return glm::translate(glm::mat4(1.0f), place) * glm::mat4_cast(t.Rotation()) * glm::scale(glm::mat4(1.0f), scale);
}

glm::mat4 ViewProjection(const Camera& camera, float aspect) {
  const Transform& t = camera.transform();
  // The scene's view space looks down +z; OpenGL's looks down -z.
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) *
                         glm::mat4_cast(glm::inverse(t.Rotation())) * glm::translate(glm::mat4(1.0f), -t.Position());
  const float size = camera.orthographicSize;
  const glm::mat4 projection =
      camera.orthographic
          ? glm::ortho(-size * aspect, size * aspect, -size, size, camera.nearClipPlane, camera.farClipPlane)
          : glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane, camera.farClipPlane);
  return projection * view;
}

}  // namespace

Renderer::Renderer(Engine& engine) : engine_(engine) {
  ok_ = BuildPrograms();
  if (!ok_) return;
  for (int id = 0; id < DinoShapes::kCount; ++id) BuildBatch(shapes_[id], DinoShapes::Build(id));
  BuildBlocks();
  BuildGround();
  BuildShadows();
  engine_.AddStageHandler(Stage::Render, *this);
}

Renderer::~Renderer() {
  if (!ok_) return;
  engine_.RemoveStageHandler(Stage::Render, *this);
  for (Batch* batch : {&blocks_}) {
    glDeleteVertexArrays(1, &batch->vao);
    glDeleteBuffers(1, &batch->mesh);
    glDeleteBuffers(1, &batch->instances);
  }
  for (Batch& batch : shapes_) {
    glDeleteVertexArrays(1, &batch.vao);
    glDeleteBuffers(1, &batch.mesh);
    glDeleteBuffers(1, &batch.instances);
  }
  glDeleteVertexArrays(1, &groundVao_);
  glDeleteBuffers(1, &groundMesh_);
  glDeleteVertexArrays(1, &shadowVao_);
  glDeleteBuffers(1, &shadowMesh_);
  glDeleteBuffers(1, &shadowInstances_);
  for (GLuint program : {modelProgram_, groundProgram_, shadowProgram_, blockProgram_}) glDeleteProgram(program);
}

bool Renderer::BuildPrograms() {
  modelProgram_ = LinkProgram(kModelVertex, kModelFragment, "model");
  groundProgram_ = LinkProgram(kGroundVertex, kGroundFragment, "ground");
  shadowProgram_ = LinkProgram(kShadowVertex, kShadowFragment, "shadow");
  blockProgram_ = LinkProgram(kBlockVertex, kModelFragment, "block");
  return modelProgram_ && groundProgram_ && shadowProgram_ && blockProgram_;
}

void Renderer::BuildBatch(Batch& batch, const std::vector<ShapeVertex>& mesh) {
  glGenVertexArrays(1, &batch.vao);
  glBindVertexArray(batch.vao);
  glGenBuffers(1, &batch.mesh);
  glBindBuffer(GL_ARRAY_BUFFER, batch.mesh);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(ShapeVertex)), mesh.data(),
               GL_STATIC_DRAW);
  constexpr GLsizei kVertex = sizeof(ShapeVertex);
  FloatAttribute(0, 3, kVertex, offsetof(ShapeVertex, position), false);
  FloatAttribute(1, 3, kVertex, offsetof(ShapeVertex, normal), false);
  FloatAttribute(2, 1, kVertex, offsetof(ShapeVertex, colorSlot), false);
  FloatAttribute(3, 1, kVertex, offsetof(ShapeVertex, limb), false);
  FloatAttribute(4, 2, kVertex, offsetof(ShapeVertex, hip), false);
  glGenBuffers(1, &batch.instances);
  glBindBuffer(GL_ARRAY_BUFFER, batch.instances);
  constexpr GLsizei kInstance = sizeof(Instance);
  for (int column = 0; column < 4; ++column) {
    FloatAttribute(5 + column, 4, kInstance, offsetof(Instance, model) + column * sizeof(glm::vec4), true);
  }
  FloatAttribute(9, 3, kInstance, offsetof(Instance, body), true);
  FloatAttribute(10, 3, kInstance, offsetof(Instance, accent), true);
  FloatAttribute(11, 3, kInstance, offsetof(Instance, pose), true);
  batch.vertexCount = static_cast<int>(mesh.size());
  glBindVertexArray(0);
}

void Renderer::BuildBlocks() {
  const std::vector<BlockVertex> mesh = BevelledBlock();
  glGenVertexArrays(1, &blocks_.vao);
  glBindVertexArray(blocks_.vao);
  glGenBuffers(1, &blocks_.mesh);
  glBindBuffer(GL_ARRAY_BUFFER, blocks_.mesh);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(BlockVertex)), mesh.data(),
               GL_STATIC_DRAW);
  constexpr GLsizei kVertex = sizeof(BlockVertex);
  FloatAttribute(0, 3, kVertex, offsetof(BlockVertex, corner), false);
  FloatAttribute(1, 3, kVertex, offsetof(BlockVertex, inset), false);
  FloatAttribute(2, 3, kVertex, offsetof(BlockVertex, normal), false);
  glGenBuffers(1, &blocks_.instances);
  glBindBuffer(GL_ARRAY_BUFFER, blocks_.instances);
  using Block = StaticBlocks::Instance;
  constexpr GLsizei kInstance = sizeof(Block);
  for (int column = 0; column < 4; ++column) {
    FloatAttribute(3 + column, 4, kInstance, offsetof(Block, place) + column * sizeof(glm::vec4), true);
  }
  FloatAttribute(7, 4, kInstance, offsetof(Block, halfAndBevel), true);
  FloatAttribute(8, 3, kInstance, offsetof(Block, sideColor), true);
  FloatAttribute(9, 3, kInstance, offsetof(Block, topColor), true);
  blocks_.vertexCount = static_cast<int>(mesh.size());
  glBindVertexArray(0);
}

void Renderer::UploadBlocks() {
  if (!staticBlocks_.Update(engine_.Get<Visuals>().Blocks())) return;
  const auto& instances = staticBlocks_.Instances();
  glBindBuffer(GL_ARRAY_BUFFER, blocks_.instances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(StaticBlocks::Instance)),
               instances.data(), GL_STATIC_DRAW);
}

void Renderer::BuildGround() {
  const float h = kGroundHalfSize;
  const glm::vec2 quad[6] = {{-h, -h}, {h, -h}, {h, h}, {-h, -h}, {h, h}, {-h, h}};
  glGenVertexArrays(1, &groundVao_);
  glBindVertexArray(groundVao_);
  glGenBuffers(1, &groundMesh_);
  glBindBuffer(GL_ARRAY_BUFFER, groundMesh_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  FloatAttribute(0, 2, sizeof(glm::vec2), 0, false);
  glBindVertexArray(0);
}

void Renderer::BuildShadows() {
  const glm::vec2 quad[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  glGenVertexArrays(1, &shadowVao_);
  glBindVertexArray(shadowVao_);
  glGenBuffers(1, &shadowMesh_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowMesh_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  FloatAttribute(0, 2, sizeof(glm::vec2), 0, false);
  glGenBuffers(1, &shadowInstances_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
  FloatAttribute(1, 4, sizeof(Shadow), 0, true);
  glBindVertexArray(0);
}

void Renderer::RunStage(Stage stage) {
  if (stage != Stage::Render) return;
  const Screen& screen = engine_.screen();
  // Bars around the game's screen are black (they are centred, so there are none when it starts at
  // the corner); the screen itself starts as sky.
  glDisable(GL_SCISSOR_TEST);
  const bool bars = screen.x > 0 || screen.y > 0;
  if (bars) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(screen.x, screen.y, screen.width, screen.height);
  }
  glViewport(screen.x, screen.y, screen.width, screen.height);
  glClearColor(kSky.x, kSky.y, kSky.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  drawCalls_ = 0;
  const Camera* camera = Camera::Main(engine_);
  if (!camera || screen.width <= 0 || screen.height <= 0) return;
  UploadBlocks();
  const glm::mat4 viewProjection =
      ViewProjection(*camera, static_cast<float>(screen.width) / static_cast<float>(screen.height));
  CollectModels(Frustum(viewProjection));
  Draw(viewProjection);
}

void Renderer::CollectModels(const Frustum& view) {
  for (auto& bucket : modelInstances_) bucket.clear();
  shadows_.clear();
  const double now = engine_.time().TimeSinceStart();
  for (const ModelRenderer* renderer : engine_.Get<Visuals>().Models().Enabled()) {
    if (!renderer->IsActiveAndEnabled()) continue;
    const Transform& t = renderer->transform();
    const glm::vec3 scale = t.LossyScale();
    const glm::vec3 place = t.Position();
    // Most of a full arena is off screen: its bodies cost the vertex work of nothing seen.
    const float size = std::max({scale.x, scale.y, scale.z});
    if (!view.MaySee(place + glm::vec3(0.0f, kBodyCentreHeight * scale.y, 0.0f), kBodyRadius * size)) continue;
    const bool walking = renderer->Walking();
    // Each body starts its stride at its own point, so a herd does not march in lockstep.
    const double offset = std::fmod(static_cast<double>(renderer->gameObject().InstanceId()) * 2.39996, 6.28318);
    const float phase = static_cast<float>((now - renderer->StateStartTime()) * kWalkRadiansPerSecond + offset);
    const int shape = renderer->shapeId >= 0 && renderer->shapeId < DinoShapes::kCount ? renderer->shapeId : 0;
    modelInstances_[shape].push_back(
        {WorldMatrix(place, t, scale), renderer->bodyColor, renderer->accentColor, walking ? WalkPose(phase) : kStill});
    shadows_.push_back({glm::vec4(place.x, place.z, kShadowRadius * scale.x, 0.0f)});
  }
}

void Renderer::Draw(const glm::mat4& viewProjection) {
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  glUseProgram(groundProgram_);
  glUniformMatrix4fv(glGetUniformLocation(groundProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(glGetUniformLocation(groundProgram_, "uToLight"), 1, glm::value_ptr(kToLight));
  glBindVertexArray(groundVao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++drawCalls_;

  if (!shadows_.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(glGetUniformLocation(shadowProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadows_.size() * sizeof(Shadow)), shadows_.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(shadows_.size()));
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  if (!staticBlocks_.Instances().empty()) {
    glUseProgram(blockProgram_);
    glUniformMatrix4fv(glGetUniformLocation(blockProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(glGetUniformLocation(blockProgram_, "uToLight"), 1, glm::value_ptr(kToLight));
    glBindVertexArray(blocks_.vao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, blocks_.vertexCount, static_cast<GLsizei>(staticBlocks_.Instances().size()));
    ++drawCalls_;
  }

  glUseProgram(modelProgram_);
  glUniformMatrix4fv(glGetUniformLocation(modelProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(glGetUniformLocation(modelProgram_, "uToLight"), 1, glm::value_ptr(kToLight));
  for (int id = 0; id < DinoShapes::kCount; ++id) DrawBatch(shapes_[id], modelInstances_[id]);
  glBindVertexArray(0);
}

void Renderer::DrawBatch(Batch& batch, const std::vector<Instance>& instances) {
  if (instances.empty()) return;
  glBindVertexArray(batch.vao);
  glBindBuffer(GL_ARRAY_BUFFER, batch.instances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
               GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLES, 0, batch.vertexCount, static_cast<GLsizei>(instances.size()));
  ++drawCalls_;
}

}  // namespace engine
