/*
 * Builds the programs and vertex arrays once in the constructor, then draws a frame each time the
 * render stage runs. A frame clears the screen, refreshes the block instances, has ModelInstances
 * collect the bodies and marks for the view, and draws ground, marks, models and blocks in that
 * order. Ground and marks ignore depth, so they must come before whatever stands on them. Meshes
 * stay fixed on the GPU while instance buffers are refilled; staticBlocks_ and instances_ carry
 * the lists from collecting to drawing.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstddef>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/render/GlProgram.h"
#include "engine/render/SceneShaders.h"
#include "engine/shapes/BlockShape.h"
#include "engine/visual/Visuals.h"

namespace engine {
namespace {

// Towards the sun: high and behind the default camera's left shoulder, so backs and tops read apart.
const glm::vec3 kToLight = glm::normalize(glm::vec3(0.32f, 0.77f, -0.56f));
const glm::vec3 kSky(0.53f, 0.74f, 0.86f);
constexpr float kGroundHalfSize = 400.0f;
// Marks lie just above the ground, rings above shadows.
constexpr float kShadowLift = 0.03f;
constexpr float kRingLift = 0.05f;

void Uniforms(uint32_t program, const glm::mat4& viewProjection) {
  glUseProgram(program);
  glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  // Only the lit fragment shader declares uToLight; for ground and marks the location is -1 and
  // the upload is skipped.
  if (const GLint light = glGetUniformLocation(program, "uToLight"); light >= 0) {
    glUniform3fv(light, 1, glm::value_ptr(kToLight));
  }
}

// Replaces the buffer's whole storage, so a list may grow or shrink between calls. The buffer
// stays bound to GL_ARRAY_BUFFER afterwards, which the Build methods rely on when they describe
// attributes next.
template <class T>
void Upload(uint32_t buffer, const std::vector<T>& items, GLenum usage) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(items.size() * sizeof(T)), items.data(), usage);
}

}  // namespace

Renderer::Renderer(Engine& engine) : engine_(engine) {
  ok_ = BuildPrograms();
  // If any program is missing, no buffers are made and no stage handler is added. The destructor
  // checks the same flag, so it does not remove a handler that was never registered.
  if (!ok_) return;
  for (int detail = 0; detail < kDetailCount; ++detail) {
    for (int id = 0; id < DinoShapes::kCount; ++id) {
      BuildModel(models_[detail][id], DinoShapes::Build(id, static_cast<Detail>(detail)));
    }
  }
  BuildBlocks();
  BuildGround();
  BuildMarks(shadows_);
  BuildMarks(rings_);
  // Registered last, so the stage can only reach a renderer whose batches are complete.
  engine_.AddStageHandler(Stage::Render, *this);
}

Renderer::~Renderer() {
  if (!ok_) return;
  engine_.RemoveStageHandler(Stage::Render, *this);
  for (auto& detail : models_) {
    for (Batch& batch : detail) DeleteBatch(batch);
  }
  for (Batch* batch : {&blocks_, &ground_, &shadows_, &rings_}) DeleteBatch(*batch);
  for (GLuint program : {modelProgram_, blockProgram_, groundProgram_, shadowProgram_, ringProgram_}) {
    glDeleteProgram(program);
  }
}

void Renderer::DeleteBatch(Batch& batch) {
  glDeleteVertexArrays(1, &batch.vao);
  for (GLuint* buffer : {&batch.mesh, &batch.indices, &batch.instances}) {
    // Batches without an index or instance buffer keep 0 in that field, as the ground does for
    // both.
    if (*buffer) glDeleteBuffers(1, buffer);
  }
}

bool Renderer::BuildPrograms() {
  modelProgram_ = LinkProgram(shaders::kModelVertex, shaders::kLitFragment, "model");
  blockProgram_ = LinkProgram(shaders::kBlockVertex, shaders::kLitFragment, "block");
  groundProgram_ = LinkProgram(shaders::kGroundVertex, shaders::kGroundFragment, "ground");
  shadowProgram_ = LinkProgram(shaders::kMarkVertex, shaders::kShadowFragment, "shadow");
  ringProgram_ = LinkProgram(shaders::kMarkVertex, shaders::kRingFragment, "ring");
  return modelProgram_ && blockProgram_ && groundProgram_ && shadowProgram_ && ringProgram_;
}

// The attribute locations must match those in kModelVertex: 0 to 4 advance per vertex, 5 to 11 per
// instance. An attribute reads from the array buffer bound when it is described, so the mesh
// attributes are set before the instance buffer is bound.
void Renderer::BuildModel(Batch& batch, const ShapeMesh& mesh) {
  glGenVertexArrays(1, &batch.vao);
  glBindVertexArray(batch.vao);
  glGenBuffers(1, &batch.mesh);
  Upload(batch.mesh, mesh.vertices, GL_STATIC_DRAW);
  constexpr GLsizei kVertex = sizeof(ShapeVertex);
  FloatAttribute(0, 3, kVertex, offsetof(ShapeVertex, position), false);
  FloatAttribute(1, 3, kVertex, offsetof(ShapeVertex, normal), false);
  FloatAttribute(2, 1, kVertex, offsetof(ShapeVertex, colorSlot), false);
  FloatAttribute(3, 1, kVertex, offsetof(ShapeVertex, limb), false);
  FloatAttribute(4, 2, kVertex, offsetof(ShapeVertex, hip), false);
  glGenBuffers(1, &batch.indices);
  // The vertex array records this index buffer binding, so it has to happen while batch.vao is
  // bound; DrawModels then binds only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &batch.instances);
  glBindBuffer(GL_ARRAY_BUFFER, batch.instances);
  using Model = ModelInstances::Model;
  constexpr GLsizei kInstance = sizeof(Model);
  // A matrix takes four locations, one per column: column 2 goes to location 7, 32 bytes into the
  // matrix.
  for (int column = 0; column < 4; ++column) {
    FloatAttribute(5 + column, 4, kInstance, offsetof(Model, model) + column * sizeof(glm::vec4), true);
  }
  FloatAttribute(9, 3, kInstance, offsetof(Model, body), true);
  FloatAttribute(10, 3, kInstance, offsetof(Model, accent), true);
  FloatAttribute(11, 3, kInstance, offsetof(Model, pose), true);
  batch.count = static_cast<int>(mesh.indices.size());
  glBindVertexArray(0);
}

// The mesh has no index buffer, so count is in vertices. Locations must match kBlockVertex: 0 to 2
// from the mesh, 3 to 6 for the columns of place, 7 to 9 for size and colours.
void Renderer::BuildBlocks() {
  const std::vector<BlockVertex> mesh = BevelledBlock();
  glGenVertexArrays(1, &blocks_.vao);
  glBindVertexArray(blocks_.vao);
  glGenBuffers(1, &blocks_.mesh);
  Upload(blocks_.mesh, mesh, GL_STATIC_DRAW);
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
  blocks_.count = static_cast<int>(mesh.size());
  glBindVertexArray(0);
}

void Renderer::BuildGround() {
  const float h = kGroundHalfSize;
  // Two triangles covering -400 to 400 on x and z; the vertex shader supplies the height, 0.
  const std::vector<glm::vec2> quad = {{-h, -h}, {h, -h}, {h, h}, {-h, -h}, {h, h}, {-h, h}};
  glGenVertexArrays(1, &ground_.vao);
  glBindVertexArray(ground_.vao);
  glGenBuffers(1, &ground_.mesh);
  Upload(ground_.mesh, quad, GL_STATIC_DRAW);
  FloatAttribute(0, 2, sizeof(glm::vec2), 0, false);
  ground_.count = 6;
  glBindVertexArray(0);
}

// Shadows and rings share this layout and differ only in program and lift. The quad runs from -1
// to 1 so that the shader can scale it by each mark's radius.
void Renderer::BuildMarks(Batch& batch) {
  const std::vector<glm::vec2> quad = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  glGenVertexArrays(1, &batch.vao);
  glBindVertexArray(batch.vao);
  glGenBuffers(1, &batch.mesh);
  Upload(batch.mesh, quad, GL_STATIC_DRAW);
  FloatAttribute(0, 2, sizeof(glm::vec2), 0, false);
  glGenBuffers(1, &batch.instances);
  glBindBuffer(GL_ARRAY_BUFFER, batch.instances);
  using Mark = ModelInstances::Mark;
  FloatAttribute(1, 4, sizeof(Mark), offsetof(Mark, placeAndRadius), true);
  FloatAttribute(2, 4, sizeof(Mark), offsetof(Mark, color), true);
  batch.count = 6;
  glBindVertexArray(0);
}

void Renderer::UploadBlocks() {
  // The buffer is refilled only when Update returns true, so other frames draw the blocks already
  // on the GPU.
  if (staticBlocks_.Update(engine_.Get<Visuals>().Blocks())) {
    Upload(blocks_.instances, staticBlocks_.Instances(), GL_STATIC_DRAW);
  }
}

// Follows the view ray through each screen corner from the near to the far plane and finds where
// it crosses y = 0. The ground is a convex quad, so when all four crossings lie on it, everything
// seen between them does too. One failing corner is enough to need the sky.
bool Renderer::GroundFillsView(const glm::mat4& viewProjection) const {
  const glm::mat4 back = glm::inverse(viewProjection);
  for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    const glm::vec4 nearPoint = back * glm::vec4(corner, -1.0f, 1.0f);
    const glm::vec4 farPoint = back * glm::vec4(corner, 1.0f, 1.0f);
    // Undoing a perspective projection leaves a w other than 1, so the points must be divided by
    // it before their heights are compared.
    const glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w, to = glm::vec3(farPoint) / farPoint.w;
    // The corner's ray must come down onto the ground quad before the far plane.
    if (from.y <= 0.0f || to.y >= 0.0f) return false;
    // The fraction of the way down to the ground: from y = 30 to y = -70 it is 30 / 100, or 0.3.
    // The check above keeps the divisor positive.
    const glm::vec3 hit = from + (to - from) * (from.y / (from.y - to.y));
    if (std::abs(hit.x) > kGroundHalfSize || std::abs(hit.z) > kGroundHalfSize) return false;
  }
  return true;
}

void Renderer::RunStage(Stage stage) {
  if (stage != Stage::Render) return;
  const Screen& screen = engine_.screen();
  // Reset before the early return, so a frame without a camera reports 0 calls.
  drawCalls_ = 0;
  const Camera* camera = Camera::Main(engine_);
  const bool drawable = camera && screen.width > 0 && screen.height > 0;
  // SceneView::Of divides by the screen height, so a screen without pixels gets the default view,
  // which is not used for drawing.
  const SceneView view = drawable ? SceneView::Of(*camera, screen.width, screen.height) : SceneView{};
  const glm::mat4& viewProjection = view.viewProjection;
  // Bars around the game's screen are black (they are centred, so there are none when it starts at
  // the corner); the screen itself starts as sky, unless the ground covers every pixel of it.
  glDisable(GL_SCISSOR_TEST);
  const bool bars = screen.x > 0 || screen.y > 0;
  if (bars) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear ignores the viewport but obeys the scissor box; without it the sky would be cleared
    // over the bars too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(screen.x, screen.y, screen.width, screen.height);
  }
  glViewport(screen.x, screen.y, screen.width, screen.height);
  glClearColor(kSky.x, kSky.y, kSky.z, 1.0f);
  // Depth is cleared in both cases, or the last frame's values would hide this frame's models.
  // Skipping the colour clear is sound only because the ground then overwrites every pixel.
  glClear(drawable && GroundFillsView(viewProjection) ? GL_DEPTH_BUFFER_BIT
                                                      : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Without a usable camera the cleared sky is the whole picture.
  if (!drawable) return;
  // Comes before Collect, which takes the block instances to keep models out of them and so needs
  // this frame's list.
  UploadBlocks();
  instances_.Collect(engine_.Get<Visuals>(), staticBlocks_.Instances(), view, engine_.time().TimeSinceStart());
  Draw(viewProjection);
}

void Renderer::Draw(const glm::mat4& viewProjection) {
  // The ground and the marks on it first, flat under everything: nothing lies below them, and what
  // stands on them, drawn next, covers them where it stands. None of them needs depth.
  glDisable(GL_DEPTH_TEST);
  // Each state the passes depend on is set here, whatever was drawn before.
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Uniforms(groundProgram_, viewProjection);
  glBindVertexArray(ground_.vao);
  glDrawArrays(GL_TRIANGLES, 0, ground_.count);
  ++drawCalls_;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // With the depth test off it is this order, not the two lifts, that puts rings over shadows.
  DrawMarks(shadows_, shadowProgram_, instances_.Shadows(), viewProjection, kShadowLift);
  DrawMarks(rings_, ringProgram_, instances_.Rings(), viewProjection, kRingLift);
  glDisable(GL_BLEND);

  // The view mirrors the scene's left-handed axes, so outward faces turn clockwise on screen.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  DrawModels(viewProjection);
  if (!staticBlocks_.Instances().empty()) {
    Uniforms(blockProgram_, viewProjection);
    glBindVertexArray(blocks_.vao);
    // The instance count comes from the same list that UploadBlocks last sent, so it matches the
    // buffer's contents.
    glDrawArraysInstanced(GL_TRIANGLES, 0, blocks_.count, static_cast<GLsizei>(staticBlocks_.Instances().size()));
    ++drawCalls_;
  }
  // Culling goes off and the winding returns to OpenGL's default, so later drawing does not
  // inherit the mirrored setup.
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

// Makes one draw call per detail and shape that has bodies: three shapes near and two far take
// five calls, however many bodies there are. The indices of models_ and Models() must stay in
// step, or bodies would be drawn with another shape's mesh.
void Renderer::DrawModels(const glm::mat4& viewProjection) {
  Uniforms(modelProgram_, viewProjection);
  for (int detail = 0; detail < kDetailCount; ++detail) {
    for (int id = 0; id < DinoShapes::kCount; ++id) {
      const auto& instances = instances_.Models(id, static_cast<Detail>(detail));
      if (instances.empty()) continue;
      Batch& batch = models_[detail][id];
      glBindVertexArray(batch.vao);
      Upload(batch.instances, instances, GL_STREAM_DRAW);
      // The null pointer means offset 0 in the index buffer held by the vertex array; the index
      // type must match the uint16_t data uploaded in BuildModel.
      glDrawElementsInstanced(GL_TRIANGLES, batch.count, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(instances.size()));
      ++drawCalls_;
    }
  }
}

// Needs blending already on, since both mark shaders express their soft edges through alpha. An
// empty list costs neither a program switch nor a draw call.
void Renderer::DrawMarks(Batch& batch, uint32_t program, const std::vector<ModelInstances::Mark>& marks,
                         const glm::mat4& viewProjection, float lift) {
  if (marks.empty()) return;
  Uniforms(program, viewProjection);
  glUniform1f(glGetUniformLocation(program, "uLift"), lift);
  glBindVertexArray(batch.vao);
  Upload(batch.instances, marks, GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLES, 0, batch.count, static_cast<GLsizei>(marks.size()));
  ++drawCalls_;
}

}  // namespace engine
