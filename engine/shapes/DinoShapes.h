#pragma once
// The procedural models' geometry, without GL: toy-like dinosaurs of rounded parts and the bevelled
// blocks of obstacles. The renderer (engine/render) draws it; the atlas generator paints the 2D icons
// from the same triangles, so both look alike.
// Depends on: nothing but GLM.
#include "engine/shapes/MeshBuilder.h"

namespace engine {

/// Rounded, toy-like dinosaurs facing +z with their feet on y = 0, in units of the radius of the
/// body's collider. Each reads as an animal from above and behind (a body wider than its neck, the
/// head and tail showing past it, a lighter belly) and reaches at most kFootprint from its vertical
/// axis, a little past the collider, so that a herd reads as a crowd from the camera's height; the
/// renderer keeps that overhang out of obstacles.
class DinoShapes {
 public:
  /// Model ids 1 to kCount - 1 each have their own silhouette; 0 is the plain one.
  static constexpr int kCount = 11;
  /// How far any part reaches from the vertical axis.
  static constexpr float kFootprint = 1.65f;
  /// A sphere holding every model: its centre's height and its radius.
  static constexpr float kBoundCentreHeight = 2.2f;
  static constexpr float kBoundRadius = 2.8f;

  /// The triangles of a model; an id out of range gives model 0.
  static ShapeMesh Build(int shapeId, Detail detail = Detail::Near);
};

}  // namespace engine
