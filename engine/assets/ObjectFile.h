#pragma once
// Builds object trees from scene and template files.
//
// A node: {"name", "tag", "layer" (name or number), "active", "transform": {"position", "euler", "scale"},
//          "components": [{"type": "<registered name>", "<field>": value, ...}], "children": [nodes]}
// A reference field: {"ref": "Path/To/Child", "component": "TypeName"}; in a template the path starts
// below the template's root ("" is the root), in a scene it starts with a root object's name.
#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;
class Transform;

class ObjectFile {
 public:
  /// A template's tree, live and parented under parent (a root when null); null after one error line.
  static GameObject* Instantiate(Engine& engine, const nlohmann::json& doc, std::string_view label,
                                 Transform* parent = nullptr);
  /// The unborn root objects of a scene file {"name", "objects": [nodes]}; empty after one error line.
  /// The caller brings them to life with Engine::MakeLive.
  static bool BuildScene(Engine& engine, const nlohmann::json& doc, std::string_view label,
                         std::vector<GameObject*>& roots);
};

}  // namespace engine
