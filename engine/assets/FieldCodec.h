#pragma once
// Reading editor-set field values from scene and template files.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Component;

/// What a file load knows while it builds: where it is, what went wrong, references still to resolve.
class LoadContext {
 public:
  explicit LoadContext(std::string fileLabel) : file_(std::move(fileLabel)) {}

  /// A reference resolved once the whole tree exists: the object at path (and its component type, if named).
  struct PendingRef {
    std::string place;
    std::string path;
    std::string componentType;
    std::function<bool(GameObject*, Component*)> assign;
  };

  void Fail(const std::string& place, const std::string& message) {
    if (failed_) return;
    failed_ = true;
    error_ = file_ + ": " + place + ": " + message;
  }
  void Fail(const std::string& message) { Fail(place_, message); }
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  const std::string& File() const { return file_; }

  const std::string& Place() const { return place_; }
  void SetPlace(std::string place) { place_ = std::move(place); }
  void AddRef(PendingRef ref) { refs_.push_back(std::move(ref)); }
  std::vector<PendingRef>& Refs() { return refs_; }

 private:
  std::string file_;
  std::string place_;
  std::string error_;
  bool failed_ = false;
  std::vector<PendingRef> refs_;
};

template <class F, class Enable = void>
struct FieldCodec;

/// Whether an integer JSON value can be stored in F without wrapping.
template <class F>
bool FitsIn(const nlohmann::json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<F>::max());
  const int64_t n = v.get<int64_t>();
  return std::in_range<F>(n);
}

/// Reads list items with each item's index in the place of its error line.
template <class E, class ReadItem>
bool ReadItems(const nlohmann::json& v, std::vector<E>& items, LoadContext& ctx, ReadItem read) {
  const std::string place = ctx.Place();
  for (size_t i = 0; i < v.size(); ++i) {
    ctx.SetPlace(place + "/" + std::to_string(i));
    if (!read(v[i], items[i])) return false;
  }
  ctx.SetPlace(place);
  return true;
}

template <>
struct FieldCodec<bool> {
  static bool Read(const nlohmann::json& v, bool& out, LoadContext& ctx) {
    if (!v.is_boolean()) return ctx.Fail("expected true or false"), false;
    out = v.get<bool>();
    return true;
  }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_integral_v<F> && !std::is_same_v<F, bool>>> {
  static bool Read(const nlohmann::json& v, F& out, LoadContext& ctx) {
    if (!v.is_number_integer()) return ctx.Fail("expected a whole number"), false;
    if (!FitsIn<F>(v)) return ctx.Fail("whole number out of range"), false;
    out = v.get<F>();
    return true;
  }
};

/// Whether a JSON number can be stored in the floating-point type F without becoming infinite.
template <class F>
bool FitsInFloat(const nlohmann::json& v) {
  if (!v.is_number_float()) return true;  // every whole number of 64 bits is inside a float's range
  const double d = v.get<double>();
  return d >= std::numeric_limits<F>::lowest() && d <= std::numeric_limits<F>::max();
}

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static bool Read(const nlohmann::json& v, F& out, LoadContext& ctx) {
    if (!v.is_number()) return ctx.Fail("expected a number"), false;
    if (!FitsInFloat<F>(v)) return ctx.Fail("number out of range"), false;
    out = v.get<F>();
    return true;
  }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_enum_v<F>>> {
  static bool Read(const nlohmann::json& v, F& out, LoadContext& ctx) {
    if (!v.is_number_integer()) return ctx.Fail("expected the number of an enumeration value"), false;
    if (!FitsIn<std::underlying_type_t<F>>(v)) return ctx.Fail("enumeration number out of range"), false;
    out = static_cast<F>(v.get<std::underlying_type_t<F>>());
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const nlohmann::json& v, std::string& out, LoadContext& ctx) {
    if (!v.is_string()) return ctx.Fail("expected a text"), false;
    out = v.get<std::string>();
    return true;
  }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  static bool Read(const nlohmann::json& v, glm::vec<N, float, glm::defaultp>& out, LoadContext& ctx) {
    if (!v.is_array() || v.size() != N)
      return ctx.Fail("expected an array of " + std::to_string(N) + " numbers"), false;
    for (glm::length_t i = 0; i < N; ++i) {
      if (!v[i].is_number()) return ctx.Fail("expected an array of " + std::to_string(N) + " numbers"), false;
      if (!FitsInFloat<float>(v[i])) return ctx.Fail("number out of range at index " + std::to_string(i)), false;
      out[i] = v[i].get<float>();
    }
    return true;
  }
};

template <class E>
struct FieldCodec<std::vector<E>, std::enable_if_t<!std::is_pointer_v<E>>> {
  static bool Read(const nlohmann::json& v, std::vector<E>& out, LoadContext& ctx) {
    if (!v.is_array()) return ctx.Fail("expected an array"), false;
    std::vector<E> items(v.size());
    if (!ReadItems(v, items, ctx,
                   [&ctx](const nlohmann::json& item, E& to) { return FieldCodec<E>::Read(item, to, ctx); })) {
      return false;
    }
    out = std::move(items);
    return true;
  }
};

namespace detail {
/// Queues a reference {"ref": path, "component": type}; assign gets the object and component found.
bool ReadRef(const nlohmann::json& v, LoadContext& ctx, std::function<bool(GameObject*, Component*)> assign,
             bool wantsComponent);
Transform* TransformOf(GameObject* obj);
}  // namespace detail

template <>
struct FieldCodec<GameObject*> {
  static bool Read(const nlohmann::json& v, GameObject*& out, LoadContext& ctx) {
    return detail::ReadRef(
        v, ctx, [&out](GameObject* o, Component*) { return (out = o), true; }, false);
  }
};

template <>
struct FieldCodec<Transform*> {
  static bool Read(const nlohmann::json& v, Transform*& out, LoadContext& ctx) {
    return detail::ReadRef(
        v, ctx, [&out](GameObject* o, Component*) { return (out = detail::TransformOf(o)), true; }, false);
  }
};

template <class C>
struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static bool Read(const nlohmann::json& v, C*& out, LoadContext& ctx) {
    return detail::ReadRef(
        v, ctx,
        [&out](GameObject*, Component* c) {
          out = dynamic_cast<C*>(c);
          return out != nullptr;
        },
        true);
  }
};

/// A checked reference field is written like a plain one: {"ref": path, "component": type}.
/// It is the form to use for any reference a component keeps past its first frame.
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

template <class P>
struct FieldCodec<std::vector<P*>> {
  static bool Read(const nlohmann::json& v, std::vector<P*>& out, LoadContext& ctx) {
    if (!v.is_array()) return ctx.Fail("expected an array of references"), false;
    out.assign(v.size(), nullptr);
    return ReadItems(v, out, ctx,
                     [&ctx](const nlohmann::json& item, P*& to) { return FieldCodec<P*>::Read(item, to, ctx); });
  }
};

}  // namespace engine
