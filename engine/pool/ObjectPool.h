#pragma once
// Module pool: named pools of objects built from templates, and the scene component that sets one up.
// Depends on: core (objects, references), assets (templates, object files), log.
//
// A pool takes by template name (first in, first out) and returns; a returned object keeps its field
// values until it is taken and prepared again. A pool holds its templates by resource path, so a
// template unloaded and replaced in the resource cache is what the pool builds next.
#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

class ObjectPool {
 public:
  ObjectPool(Engine& engine, std::string name, Transform& home);
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  const std::string& Name() const { return name_; }
  /// The pool's own transform, under which idle objects wait.
  Transform& transform() const { return *home_; }

  /// Registers the template at resource path under templateName; it is read from the resources at each build.
  void AddTemplate(std::string templateName, std::string path);

  /// The oldest returned object of that template, else a new one; active, under the pool's transform
  /// when new. Null (with a log line) for an unknown template or a template that does not build.
  /// Idle objects built from a template that was unloaded since are destroyed, not handed out.
  GameObject* Take(std::string_view templateName);
  /// Deactivates obj and queues it for a later Take; objects not from this pool, or already in it, are refused.
  void Return(GameObject& obj);
  /// Builds count idle objects ahead of time so a match never waits on a file.
  void Preload(std::string_view templateName, int count);

  // Every object built is counted in exactly one of idle, in use, lost and discarded.
  int IdleCount(std::string_view templateName) const;
  int CreatedCount(std::string_view templateName) const;
  /// Objects of that template taken and not returned that still exist.
  int InUseCount(std::string_view templateName) const;
  /// Objects of that template destroyed while they were not in the pool: a leak when nonzero.
  int LostCount(std::string_view templateName) const;
  /// Objects of that template destroyed while waiting in the pool, by the pool (a replaced template) or not.
  int DiscardedCount(std::string_view templateName) const;
  /// Every registered template name, sorted.
  std::vector<std::string> TemplateNames() const;

 private:
  struct Slot {
    std::string path;
    std::deque<const GameObject*> idle;  // keys of members_, oldest first
    int created = 0;
    int discarded = 0;  // idle members destroyed and dropped from members_
  };
  // An object this pool built; the checked reference tells when it was destroyed behind the pool's back.
  struct Member {
    Slot* slot = nullptr;
    Ref<GameObject> object;
    std::weak_ptr<const nlohmann::json> builtFrom;  // expired or not current: the template was replaced
    bool idle = false;
  };
  /// The current template of templateName and its slot; null after one error line.
  std::shared_ptr<const nlohmann::json> Template(std::string_view templateName, Slot*& slot);
  GameObject* Build(Slot& slot, const std::shared_ptr<const nlohmann::json>& doc);
  GameObject* TakeIdle(Slot& slot, const nlohmann::json* current);
  template <class P>
  int CountMembers(std::string_view templateName, P predicate) const;

  Engine* engine_;
  std::string name_;
  Transform* home_;
  std::map<std::string, Slot, std::less<>> slots_;
  std::unordered_map<const GameObject*, Member> members_;
};

}  // namespace engine
