#pragma once
// Maps the component type names of scene and template files to factories and field setters.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/assets/FieldCodec.h"
#include "engine/core/Component.h"

namespace engine {

using FieldSetter = std::function<bool(Component&, const nlohmann::json&, LoadContext&)>;

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::function<bool(const Component&)> isInstance;
  std::map<std::string, FieldSetter, std::less<>> fields;
};

/// Field option for sizes, masses and counts: a negative value (in any part of a vector, any item of
/// a list) is a load error naming the field.
struct NotNegative {};
inline constexpr NotNegative kNotNegative{};

// clang-format 14 splits requires clauses from their declarations.
// clang-format off
namespace detail {
template <class F>
  requires std::is_arithmetic_v<F> && std::is_signed_v<F>
bool AnyNegative(const F& v) { return v < F{}; }

template <glm::length_t N, class F>
bool AnyNegative(const glm::vec<N, F, glm::defaultp>& v) {
  for (glm::length_t i = 0; i < N; ++i) {
    if (AnyNegative(v[i])) return true;
  }
  return false;
}

template <class E>
bool AnyNegative(const std::vector<E>& items) {
  return std::any_of(items.begin(), items.end(), [](const E& e) { return AnyNegative(e); });
}
}  // namespace detail

template <class F>
concept SignedField = requires(const F& f) { detail::AnyNegative(f); };

template <class T>
class ComponentBinding {
 public:
  explicit ComponentBinding(ComponentType& type) : type_(&type) {}

  /// Lets files set member (of T or one of its bases) from a value of the same name.
  template <class F, class Owner>
    requires std::is_base_of_v<Owner, T>
  ComponentBinding& Field(const std::string& name, F Owner::*member) {
    type_->fields[name] = [member](Component& c, const nlohmann::json& value, LoadContext& ctx) {
      return FieldCodec<F>::Read(value, static_cast<T&>(c).*member, ctx);
    };
    return *this;
  }

  /// As Field, refusing a negative value.
  template <class F, class Owner>
    requires std::is_base_of_v<Owner, T> && SignedField<F>
  ComponentBinding& Field(const std::string& name, F Owner::*member, NotNegative) {
    type_->fields[name] = [member](Component& c, const nlohmann::json& value, LoadContext& ctx) {
      F& field = static_cast<T&>(c).*member;
      if (!FieldCodec<F>::Read(value, field, ctx)) return false;
      if (detail::AnyNegative(field)) return ctx.Fail("must not be negative"), false;
      return true;
    };
    return *this;
  }

 private:
  ComponentType* type_;
};
// clang-format on

class ComponentRegistry {
 public:
  template <class T>
  ComponentBinding<T> Register(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>);
    ComponentType& type = types_[name];
    type.name = name;
    type.create = [] { return std::make_unique<T>(); };
    type.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    type.fields.clear();
    return ComponentBinding<T>(type);
  }

  const ComponentType* Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, ComponentType, std::less<>> types_;
};

}  // namespace engine
