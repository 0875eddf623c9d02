/*
 * Builds objects from JSON templates and recycles them by template name. Each template's Slot
 * holds a queue of idle objects and counters, while members_ records the objects built and the
 * document each came from. Take looks up the current document, tries the idle queue and builds
 * only when that yields nothing; Return and Preload fill the queue. The queue holds plain pointers
 * that can outlive their objects, so they are looked up in members_ and never followed directly.
 */
#include "engine/pool/ObjectPool.h"

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

ObjectPool::ObjectPool(Engine& engine, std::string name, Transform& home)
    : engine_(&engine), name_(std::move(name)), home_(&home) {}

void ObjectPool::AddTemplate(std::string templateName, std::string path) {
  slots_[std::move(templateName)].path = std::move(path);
}

std::shared_ptr<const nlohmann::json> ObjectPool::Template(std::string_view templateName, Slot*& slot) {
  auto it = slots_.find(templateName);
  if (it == slots_.end()) {
    Log::Error("pool " + name_ + " has no template " + std::string(templateName));
    return nullptr;
  }
  // Map nodes stay where they are when others are added, so this pointer and the one kept in each
  // Member remain valid as templates are registered.
  slot = &it->second;
  return engine_->Get<Resources>().LoadTemplate(slot->path);
}

GameObject* ObjectPool::Build(Slot& slot, const std::shared_ptr<const nlohmann::json>& doc) {
  GameObject* obj = ObjectFile::Instantiate(*engine_, *doc, engine_->Get<Resources>().TemplateLabel(slot.path), home_);
  if (!obj) return nullptr;
  ++slot.created;
  members_[obj] = Member{&slot, Ref<GameObject>(obj), doc, false};
  return obj;
}

GameObject* ObjectPool::TakeIdle(Slot& slot, const nlohmann::json* current) {
  while (!slot.idle.empty()) {
    const auto member = members_.find(slot.idle.front());
    slot.idle.pop_front();
    // A queued pointer can be stale: its object was destroyed and the address now belongs to one
    // that is in use or comes from another template.
    if (member == members_.end() || !member->second.idle || member->second.slot != &slot) continue;
    GameObject* obj = member->second.object.Get();
    // An expired document locks to null, which never equals current because Take gives up earlier
    // when there is no document.
    if (obj && member->second.builtFrom.lock().get() != current) {
      GameObject::Destroy(*obj);  // built from a template that has been replaced since
      obj = nullptr;
    }
    // Reached both for objects destroyed elsewhere while idle and for those just destroyed above.
    // The record goes, so the counter takes over the tally.
    if (!obj) {
      members_.erase(member);
      ++slot.discarded;
      continue;
    }
    // Cleared before Take activates the object, so a Return made during activation is not refused
    // as a second one.
    member->second.idle = false;
    return obj;
  }
  return nullptr;
}

GameObject* ObjectPool::Take(std::string_view templateName) {
  Slot* slot = nullptr;
  // Held for the build: a hook of the new object may unload the template meanwhile.
  const auto doc = Template(templateName, slot);
  if (!doc) return nullptr;
  GameObject* obj = TakeIdle(*slot, doc.get());
  if (!obj) obj = Build(*slot, doc);
  if (obj) obj->SetActive(true);
  return obj;
}

void ObjectPool::Return(GameObject& obj) {
  auto it = members_.find(&obj);
  // The address alone is not enough, since another object may have been created where a destroyed
  // member stood; the checked reference tells them apart.
  if (it == members_.end() || it->second.object.Get() != &obj) {
    Log::Error("pool " + name_ + " refused " + obj.name + ": it did not come from this pool");
    return;
  }
  if (it->second.idle) {
    Log::Error("pool " + name_ + " refused " + obj.name + ": it was already returned");
    return;
  }
  obj.SetActive(false);
  if (obj.transform().Parent() != home_) obj.transform().SetParent(home_, true);
  it->second.idle = true;
  it->second.slot->idle.push_back(&obj);
}

void ObjectPool::Preload(std::string_view templateName, int count) {
  Slot* slot = nullptr;
  const auto doc = Template(templateName, slot);
  if (!doc) return;
  // Adds count new objects however many are already idle. A failed build ends the loop, and those
  // built before it stay queued.
  for (int i = 0; i < count; ++i) {
    GameObject* obj = Build(*slot, doc);
    if (!obj) return;
    obj->SetActive(false);
    members_[obj].idle = true;
    slot->idle.push_back(obj);
  }
}

int ObjectPool::IdleCount(std::string_view templateName) const {
  auto it = slots_.find(templateName);
  if (it == slots_.end()) return 0;
  int count = 0;
  for (const GameObject* key : it->second.idle) {
    const auto member = members_.find(key);
    count += member != members_.end() && member->second.idle && member->second.object ? 1 : 0;
  }
  return count;
}

int ObjectPool::CreatedCount(std::string_view templateName) const {
  auto it = slots_.find(templateName);
  return it == slots_.end() ? 0 : it->second.created;
}

int ObjectPool::InUseCount(std::string_view templateName) const {
  return CountMembers(templateName, [](const Member& m) { return !m.idle && m.object; });
}

int ObjectPool::LostCount(std::string_view templateName) const {
  return CountMembers(templateName, [](const Member& m) { return !m.idle && !m.object; });
}

int ObjectPool::DiscardedCount(std::string_view templateName) const {
  auto it = slots_.find(templateName);
  if (it == slots_.end()) return 0;
  // Adds idle members that are gone but not yet met by TakeIdle: 2 already dropped and 1 still
  // recorded give 3.
  return it->second.discarded + CountMembers(templateName, [](const Member& m) { return m.idle && !m.object; });
}

std::vector<std::string> ObjectPool::TemplateNames() const {
  std::vector<std::string> names;
  for (const auto& [name, slot] : slots_) names.push_back(name);
  return names;
}

template <class P>
int ObjectPool::CountMembers(std::string_view templateName, P predicate) const {
  auto it = slots_.find(templateName);
  if (it == slots_.end()) return 0;
  int count = 0;
  // Members belong to a template by the address of their slot. The scan covers the whole pool, so
  // its cost grows with the members of all templates together.
  for (const auto& [key, member] : members_) count += member.slot == &it->second && predicate(member) ? 1 : 0;
  return count;
}

}  // namespace engine
