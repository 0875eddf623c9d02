#pragma once
// Drawing with OpenGL 3.3: the scene as engine/visual lists it, then every canvas (UiRenderer). Only
// the window links this module; the scene's components that name what is drawn live in engine/visual.
// Depends on: core, camera (the view), visual (what to draw), ui (canvases), assets (textures), log.
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Stage.h"
#include "engine/render/DinoShapes.h"
#include "engine/render/StaticBlocks.h"

namespace engine {

class Engine;
class Frustum;

/// The render stage: draws the main camera's view of the scene into the current GL context: a lit
/// checkered ground, the scene's blocks (engine/visual's BlockRenderer) with bevels and a lighter top,
/// and every enabled ModelRenderer as an instanced procedural low-poly model with a blob shadow.
/// Reads the scene and never changes it. Needs an OpenGL 3.3 core context current on this thread.
class Renderer : public StageHandler {
 public:
  explicit Renderer(Engine& engine);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// False when the shaders did not build; the reason is in the log and nothing is drawn.
  bool Ok() const { return ok_; }
  void RunStage(Stage stage) override;
  /// Draw calls of the last frame.
  int DrawCalls() const { return drawCalls_; }

 private:
  struct Instance {
    glm::mat4 model;
    glm::vec3 body;
    glm::vec3 accent;
    glm::vec3 pose;  // the legs' swing as cosine and sine, and the body's bob
  };
  struct Batch {
    uint32_t vao = 0;
    uint32_t mesh = 0;
    uint32_t instances = 0;
    int vertexCount = 0;
  };
  struct Shadow {
    glm::vec4 placeAndRadius;  // x, z, radius, unused
  };

  bool BuildPrograms();
  void BuildBatch(Batch& batch, const std::vector<ShapeVertex>& mesh);
  void BuildBlocks();
  void BuildGround();
  void BuildShadows();
  void UploadBlocks();
  void CollectModels(const Frustum& view);
  void Draw(const glm::mat4& viewProjection);
  void DrawBatch(Batch& batch, const std::vector<Instance>& instances);

  Engine& engine_;
  bool ok_ = false;
  int drawCalls_ = 0;
  uint32_t modelProgram_ = 0;
  uint32_t groundProgram_ = 0;
  uint32_t shadowProgram_ = 0;
  uint32_t blockProgram_ = 0;
  std::array<Batch, DinoShapes::kCount> shapes_{};
  Batch blocks_{};
  uint32_t groundVao_ = 0, groundMesh_ = 0;
  uint32_t shadowVao_ = 0, shadowMesh_ = 0, shadowInstances_ = 0;
  std::array<std::vector<Instance>, DinoShapes::kCount> modelInstances_;
  StaticBlocks staticBlocks_;
  std::vector<Shadow> shadows_;
};

}  // namespace engine
