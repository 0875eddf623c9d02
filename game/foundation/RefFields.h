#pragma once
// Editor-set transform fields held through their object's checked reference, read from scene and
// template files like the engine's pointer fields ({"ref": path}); component references use Ref<C>.
#include "engine/assets/FieldCodec.h"
#include "engine/core/Object.h"
#include "foundation/TransformRef.h"

namespace engine {

template <>
struct FieldCodec<TransformRef> {
  static bool Read(const nlohmann::json& v, TransformRef& out, LoadContext& ctx) {
    return detail::ReadRef(
        v, ctx, [&out](GameObject* o, Component*) { return (out = detail::TransformOf(o)), true; }, false);
  }
};

/// An object reference kept past the first frame ({"ref": path}).
template <>
struct FieldCodec<Ref<GameObject>> {
  static bool Read(const nlohmann::json& v, Ref<GameObject>& out, LoadContext& ctx) {
    return detail::ReadRef(
        v, ctx, [&out](GameObject* o, Component*) { return (out = o), true; }, false);
  }
};

}  // namespace engine
