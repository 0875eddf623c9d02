/*
 * Swaps one scene for another by name, at once or, when asked during a frame, once
 * ApplyPendingLoad() runs. Both routes end in LoadNow(), which builds the new roots, destroys the
 * old ones, then makes the new ones live and tells the subscribers.
 */
#include "engine/core/SceneManager.h"

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

bool SceneManager::LoadScene(const std::string& name) {
  if (engine_.InFrame()) {
    // A second request before the pending load is applied replaces the first.
    pending_ = name;
    return true;
  }
  return LoadNow(name);
}

void SceneManager::ApplyPendingLoad() {
  if (pending_.empty()) return;
  // Cleared before the load, so that a request made while loading is kept for the next call.
  const std::string name = std::exchange(pending_, {});
  LoadNow(name);
}

bool SceneManager::LoadNow(const std::string& name) {
  const nlohmann::json* doc = engine_.resources().LoadSceneFile(name);
  if (!doc) return false;
  std::vector<GameObject*> roots;
  if (!ObjectFile::BuildScene(engine_, *doc, "Scenes/" + name + ".json", roots)) return false;

  // The old scene goes first, so that the new one's Awake finds only survivors and itself.
  std::vector<GameObject*> old;
  for (const auto& obj : engine_.Objects()) {
    const bool isNew = std::find(roots.begin(), roots.end(), obj.get()) != roots.end();
    if (!isNew && obj->transform().Parent() == nullptr && !obj->IsPersistent()) old.push_back(obj.get());
  }
  for (GameObject* obj : old) engine_.DestroyImmediate(*obj);

  active_ = name;
  for (GameObject* root : roots) engine_.MakeLive(*root);
  Log::Info("scene " + name + " loaded");
  for (const auto& callback : loaded_) callback(name);
  return true;
}

}  // namespace engine
