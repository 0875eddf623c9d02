#pragma once

namespace engine::shaders {

/// Models: per-instance placement, colours and pose; legs swing about their hips; each colour slot
/// (body, accent, dark, belly, white) picked per vertex.
extern const char* const kModelVertex;
/// Blocks: sized per instance, so bevels keep their width on long walls.
extern const char* const kBlockVertex;
/// Models and blocks: a warm sun and a cool sky, wrapped softly round the shape, toy-like.
extern const char* const kLitFragment;
/// The ground: two close greens in large squares.
extern const char* const kGroundVertex;
extern const char* const kGroundFragment;
/// Marks on the ground: blob shadows (a soft disc) and rings (a bright band with a dark rim).
extern const char* const kMarkVertex;
extern const char* const kShadowFragment;
extern const char* const kRingFragment;

}  // namespace engine::shaders
