#pragma once
// Editor-set reference fields held as checked references: read from scene and template files like
// the engine's pointer fields ({"ref": path, "component": type}).
#include "engine/assets/FieldCodec.h"
#include "engine/core/Object.h"
#include "foundation/TransformRef.h"

namespace engine {

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static bool Read(const nlohmann::json& v, Ref<C>& out, LoadContext& ctx) {
    return detail::ReadRef(
        v, ctx,
        [&out](GameObject*, Component* c) {
          out = dynamic_cast<C*>(c);
          return static_cast<bool>(out);
        },
        true);
  }
};

template <>
struct FieldCodec<TransformRef> {
  static bool Read(const nlohmann::json& v, TransformRef& out, LoadContext& ctx) {
    return detail::ReadRef(
        v, ctx, [&out](GameObject* o, Component*) { return (out = detail::TransformOf(o)), true; }, false);
  }
};

}  // namespace engine
