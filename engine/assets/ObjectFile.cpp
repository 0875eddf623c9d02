/*
 * Builds object trees from parsed JSON in two passes. TreeBuilder first creates the objects
 * unborn, sets their values and components through the registry's field setters, and queues
 * references in its LoadContext. The references are resolved once the whole tree stands, because a
 * path may lead to a node built later. The first failure is kept in the context and ends the
 * build, and Abandon then logs it and destroys what was made. Instantiate makes its tree live
 * itself, while BuildScene returns its roots still unborn.
 */
#include "engine/assets/ObjectFile.h"

#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/log/Log.h"

namespace engine {

namespace detail {
// Checks only the form of the reference and queues it with its place, so that a later error can
// still name the field. A null queues nothing and leaves the field as it is.
bool ReadRef(const nlohmann::json& v, LoadContext& ctx, std::function<bool(GameObject*, Component*)> assign,
             bool wantsComponent) {
  if (v.is_null()) return true;
  if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string()) {
    ctx.Fail("expected a reference {\"ref\": path}");
    return false;
  }
  std::string componentType;
  if (v.contains("component")) {
    if (!v["component"].is_string()) return ctx.Fail("\"component\" must be a type name"), false;
    componentType = v["component"].get<std::string>();
  }
  if (!wantsComponent && !componentType.empty()) return ctx.Fail("this field takes an object, not a component"), false;
  ctx.AddRef({ctx.Place(), v["ref"].get<std::string>(), componentType, std::move(assign)});
  return true;
}

Transform* TransformOf(GameObject* obj) { return obj ? &obj->transform() : nullptr; }
}  // namespace detail

namespace {

class TreeBuilder {
 public:
  TreeBuilder(Engine& engine, std::string_view label) : engine_(engine), ctx_(std::string(label)) {}

  // Builds a node and, by recursion, its children; returns null once an error is recorded. place
  // is the path shown in errors, such as /objects/0/children/2.
  GameObject* BuildNode(const nlohmann::json& node, const std::string& place) {
    if (!node.is_object()) return Fail(place, "expected an object node");
    if (!node.contains("name") || !node["name"].is_string()) return Fail(place + "/name", "missing object name");
    GameObject& obj = engine_.CreateUnbornObject(node["name"].get<std::string>());
    // Recorded before the rest of the node is read, so Abandon also reaches an object that fails
    // halfway.
    built_.push_back(&obj);
    // nlohmann::json keeps keys sorted, so their order in the file has no effect: children are
    // built before the node's own components and transform are read.
    for (const auto& [key, value] : node.items()) {
      const std::string at = place + "/" + key;
      if (key == "name") continue;
      if (key == "tag") {
        if (!value.is_string()) return Fail(at, "expected a text");
        obj.tag = value.get<std::string>();
      } else if (key == "layer") {
        if (!ReadLayer(value, obj.layer)) return Fail(at, "unknown layer");
      } else if (key == "active") {
        if (!value.is_boolean()) return Fail(at, "expected true or false");
        obj.SetActive(value.get<bool>());
      } else if (key == "transform") {
        if (!ReadTransform(value, obj.transform(), at)) return nullptr;
      } else if (key == "components") {
        if (!ReadComponents(value, obj, at)) return nullptr;
      } else if (key == "children") {
        if (!value.is_array()) return Fail(at, "expected an array of nodes");
        for (size_t i = 0; i < value.size(); ++i) {
          GameObject* child = BuildNode(value[i], at + "/" + std::to_string(i));
          if (!child) return nullptr;
          // A child is attached once it is complete. One that fails has no parent yet, so Abandon
          // destroys it as a root of its own.
          child->transform().SetParent(&obj.transform(), false);
        }
      } else {
        return Fail(at, "unknown key");
      }
    }
    return &obj;
  }

  // Must run after the whole tree is built. find decides where a path starts: at the single root
  // for Instantiate, among all roots for BuildScene.
  bool ResolveRefs(const std::function<GameObject*(std::string_view)>& find) {
    for (auto& ref : ctx_.Refs()) {
      GameObject* target = find(ref.path);
      if (!target) return Fail(ref.place, "no object at \"" + ref.path + "\""), false;
      if (!ResolveOne(ref, *target)) return false;
    }
    return true;
  }

  void Abandon() {
    Log::Error(ctx_.Error());
    // Unborn objects run no hooks; children go with their roots.
    for (auto it = built_.rbegin(); it != built_.rend(); ++it) {
      // built_ holds parents before their children, so going backwards checks each child while its
      // root still exists. Going forwards, a destroyed root would leave dangling child pointers to
      // be read.
      if ((*it)->transform().Parent() == nullptr) engine_.DestroyImmediate(**it);
    }
    built_.clear();
  }

  LoadContext& Context() { return ctx_; }

 private:
  // Returns null so that BuildNode can fail in one statement; the bool methods add ", false".
  GameObject* Fail(const std::string& place, const std::string& message) {
    ctx_.Fail(place, message);
    return nullptr;
  }

  // Takes a number from 0 to kCount - 1 or a layer name. A bad value leaves out untouched, and the
  // caller records the error because it knows the place.
  bool ReadLayer(const nlohmann::json& v, int& out) const {
    if (v.is_number_integer()) {
      const int n = v.get<int>();
      if (n < 0 || n >= Layers::kCount) return false;
      out = n;
      return true;
    }
    if (!v.is_string()) return false;
    const int n = engine_.layers().NameToLayer(v.get<std::string>());
    if (n < 0) return false;
    out = n;
    return true;
  }

  bool ReadTransform(const nlohmann::json& v, Transform& t, const std::string& place) {
    if (!v.is_object()) return Fail(place, "expected an object"), false;
    for (const auto& [key, value] : v.items()) {
      // FieldCodec reports errors at the context's current place, so this comes before Read. The
      // value is read before the key is checked, so an unknown key with a bad value is reported
      // for its value.
      ctx_.SetPlace(place + "/" + key);
      glm::vec3 vec{0.0f};
      if (!FieldCodec<glm::vec3>::Read(value, vec, ctx_)) return false;
      if (key == "position")
        t.SetLocalPosition(vec);
      else if (key == "euler")
        t.SetLocalEulerAngles(vec);
      else if (key == "scale")
        t.SetLocalScale(vec);
      else
        return Fail(place + "/" + key, "unknown key"), false;
    }
    return true;
  }

  bool ReadComponents(const nlohmann::json& list, GameObject& obj, const std::string& place) {
    if (!list.is_array()) return Fail(place, "expected an array of components"), false;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = place + "/" + std::to_string(i);
      const auto& entry = list[i];
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        return Fail(at, "component without a \"type\""), false;
      }
      const std::string typeName = entry["type"].get<std::string>();
      const ComponentType* type = engine_.Get<ComponentRegistry>().Find(typeName);
      if (!type) return Fail(at + "/type", "unknown component type \"" + typeName + "\""), false;
      auto component = type->create();
      for (const auto& [key, value] : entry.items()) {
        if (key == "type") continue;
        ctx_.SetPlace(at + "/" + key);
        auto field = type->fields.find(key);
        if (field == type->fields.end()) return Fail(at + "/" + key, typeName + " has no field \"" + key + "\""), false;
        // On failure the component is freed, but references already queued for it still point into
        // its fields. ResolveRefs must therefore not run after a failed build.
        if (!field->second(*component, value, ctx_)) return false;
      }
      // Only the unique_ptr moves, not the component, so the field addresses held by queued
      // references stay valid.
      obj.AddComponent(std::move(component));
    }
    return true;
  }

  bool ResolveOne(LoadContext::PendingRef& ref, GameObject& target) {
    if (ref.componentType.empty()) {
      // Object and Transform fields accept this first call. A component field refuses the null and
      // is then offered each component in turn until one fits.
      if (ref.assign(&target, nullptr)) return true;
      for (const auto& c : target.Components()) {
        if (ref.assign(&target, c.get())) return true;
      }
      return Fail(ref.place, "\"" + ref.path + "\" has no component of the field's type"), false;
    }
    const ComponentType* type = engine_.Get<ComponentRegistry>().Find(ref.componentType);
    if (!type) return Fail(ref.place, "unknown component type \"" + ref.componentType + "\""), false;
    for (const auto& c : target.Components()) {
      // isInstance uses dynamic_cast, so a component derived from the named type matches too. The
      // first match decides: if the field refuses it, later ones are not tried.
      if (type->isInstance(*c)) {
        if (ref.assign(&target, c.get())) return true;
        return Fail(ref.place, ref.componentType + " does not fit this field"), false;
      }
    }
    return Fail(ref.place, "\"" + ref.path + "\" has no " + ref.componentType), false;
  }

  Engine& engine_;
  LoadContext ctx_;
  std::vector<GameObject*> built_;
};

GameObject* FindUnder(GameObject& root, std::string_view path) {
  Transform* t = root.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

GameObject* ObjectFile::Instantiate(Engine& engine, const nlohmann::json& doc, std::string_view label,
                                    Transform* parent) {
  TreeBuilder builder(engine, label);
  GameObject* root = builder.BuildNode(doc, "");
  if (root && !builder.Context().Failed()) {
    // The result can be ignored because a failure is also recorded in the context, which the next
    // test reads.
    builder.ResolveRefs([root](std::string_view path) { return FindUnder(*root, path); });
  }
  if (!root || builder.Context().Failed()) {
    builder.Abandon();
    return nullptr;
  }
  // Attached only after success: Abandon destroys just the objects without a parent, so a root
  // already under parent would be left behind.
  if (parent) root->transform().SetParent(parent, false);
  engine.MakeLive(*root);
  return root;
}

bool ObjectFile::BuildScene(Engine& engine, const nlohmann::json& doc, std::string_view label,
                            std::vector<GameObject*>& roots) {
  TreeBuilder builder(engine, label);
  // Cleared here and again on failure, so the caller gets either all the roots or none.
  roots.clear();
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    builder.Context().Fail("/objects", "a scene file needs an \"objects\" array");
  } else {
    const auto& objects = doc["objects"];
    for (size_t i = 0; i < objects.size() && !builder.Context().Failed(); ++i) {
      if (GameObject* root = builder.BuildNode(objects[i], "/objects/" + std::to_string(i))) roots.push_back(root);
    }
  }
  if (!builder.Context().Failed()) {
    builder.ResolveRefs([&roots](std::string_view path) -> GameObject* {
      // The first part of the path names a root and the rest is searched under it:
      // "Hud/Panel/Title" looks for "Panel/Title" under "Hud". If two roots share a name, the
      // first one decides, even when only the second has the rest of the path.
      const size_t slash = path.find('/');
      const std::string_view first = path.substr(0, slash);
      for (GameObject* root : roots) {
        if (root->name != first) continue;
        return slash == std::string_view::npos ? root : FindUnder(*root, path.substr(slash + 1));
      }
      return nullptr;
    });
  }
  if (builder.Context().Failed()) {
    builder.Abandon();
    roots.clear();
    return false;
  }
  return true;
}

}  // namespace engine
