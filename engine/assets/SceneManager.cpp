/*
 * Replaces the loaded scene with one built from a scene file. A request made inside a frame is
 * parked as a name plus a status shared with the caller's SceneLoad, and RunStage carries it out
 * later; outside a frame it is carried out at once. Either way LoadNow builds the new roots beside
 * the old ones, destroys the old, wakes the new and then tells the subscribers.
 */
#include "engine/assets/SceneManager.h"

#include <algorithm>

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) { engine_.AddStageHandler(Stage::SceneChange, *this); }

SceneManager::~SceneManager() { engine_.RemoveStageHandler(Stage::SceneChange, *this); }

SceneLoad SceneManager::LoadScene(const std::string& name) {
  if (engine_.InFrame()) {
    if (pendingStatus_) *pendingStatus_ = SceneLoad::Status::Failed;
    pending_ = name;
    pendingStatus_ = std::make_shared<SceneLoad::Status>(SceneLoad::Status::Pending);
    return SceneLoad(pendingStatus_);
  }
  const bool loaded = LoadNow(name);
  return SceneLoad(std::make_shared<SceneLoad::Status>(loaded ? SceneLoad::Status::Loaded : SceneLoad::Status::Failed));
}

void SceneManager::RunStage(Stage) {
  if (!pendingStatus_) return;
  // Both are cleared before the load, so a request parked while LoadNow runs is kept for the next
  // run of this stage.
  const std::string name = std::exchange(pending_, {});
  const auto status = std::exchange(pendingStatus_, nullptr);
  *status = LoadNow(name) ? SceneLoad::Status::Loaded : SceneLoad::Status::Failed;
}

bool SceneManager::LoadNow(const std::string& name) {
  const nlohmann::json* doc = engine_.Get<Resources>().LoadSceneFile(name);
  if (!doc) return false;
  std::vector<GameObject*> roots;
  if (!ObjectFile::BuildScene(engine_, *doc, "Scenes/" + name + ".json", roots)) return false;

  // The old scene goes first, so that the new one's Awake finds only survivors and itself.
  std::sort(roots.begin(), roots.end());
  std::vector<GameObject*> old;
  for (const auto& obj : engine_.Objects()) {
    if (!obj || obj->transform().Parent() != nullptr || obj->IsPersistent()) continue;
    if (!std::binary_search(roots.begin(), roots.end(), obj.get())) old.push_back(obj.get());
  }
  engine_.DestroyImmediate(old);

  // Set before the new roots wake, so their Awake already reads the new name.
  active_ = name;
  // roots is sorted by address by now, so the order comes from Objects(); its raw pointers are
  // compared, not followed, since the teardown above may have ended some.
  std::vector<Ref<GameObject>> newRoots;
  for (const auto& obj : engine_.Objects()) {
    if (obj && std::binary_search(roots.begin(), roots.end(), obj.get())) newRoots.emplace_back(obj.get());
  }
  // In file order, as built; a root's Awake may destroy a later one.
  for (const Ref<GameObject>& root : newRoots) {
    if (GameObject* obj = root.Get()) engine_.MakeLive(*obj);
  }
  Log::Info("scene " + name + " loaded");
  const size_t subscribers = loaded_.size();
  for (size_t i = 0; i < subscribers; ++i) loaded_[i](name);
  return true;
}

}  // namespace engine
