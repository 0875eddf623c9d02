#pragma once
// Drawing with OpenGL 3.3: the scene as engine/visual lists it, then every canvas (UiRenderer). Only
// the window links this module; the scene's components that name what is drawn live in engine/visual.
// Depends on: core, camera (the view), visual (what to draw), shapes (the models), ui (canvases),
// assets (textures), log.
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Stage.h"
#include "engine/render/ModelInstances.h"
#include "engine/render/StaticBlocks.h"
#include "engine/shapes/DinoShapes.h"

namespace engine {

class Engine;

/// The render stage: draws the main camera's view of the scene into the current GL context: every
/// enabled ModelRenderer as an instanced procedural model (cheaper cuts of it the smaller it is on
/// screen), the scene's blocks with bevels and a lighter top, a checkered ground, blob shadows and
/// rings on it.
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
  /// What the last frame drew of the bodies.
  const ModelInstances& Drawn() const { return instances_; }

 private:
  struct Batch {
    uint32_t vao = 0;
    uint32_t mesh = 0;
    uint32_t indices = 0;
    uint32_t instances = 0;
    int count = 0;  // indices, or vertices for an unindexed batch
  };

  bool BuildPrograms();
  void BuildModel(Batch& batch, const ShapeMesh& mesh);
  void BuildBlocks();
  void BuildGround();
  void BuildMarks(Batch& batch);
  void UploadBlocks();
  /// Whether the ground fills the whole view, so that no sky shows.
  bool GroundFillsView(const glm::mat4& viewProjection) const;
  void Draw(const glm::mat4& viewProjection);
  void DrawModels(const glm::mat4& viewProjection);
  void DrawMarks(Batch& batch, uint32_t program, const std::vector<ModelInstances::Mark>& marks,
                 const glm::mat4& viewProjection, float lift);
  void DeleteBatch(Batch& batch);

  Engine& engine_;
  bool ok_ = false;
  int drawCalls_ = 0;
  uint32_t modelProgram_ = 0;
  uint32_t blockProgram_ = 0;
  uint32_t groundProgram_ = 0;
  uint32_t shadowProgram_ = 0;
  uint32_t ringProgram_ = 0;
  std::array<std::array<Batch, DinoShapes::kCount>, kDetailCount> models_{};  // by detail, then shape
  Batch blocks_{};
  Batch ground_{};
  Batch shadows_{};
  Batch rings_{};
  StaticBlocks staticBlocks_;
  ModelInstances instances_;
};

}  // namespace engine
