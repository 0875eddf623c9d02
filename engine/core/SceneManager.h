#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Engine;

/// Loads scenes by name from the scenes folder, replacing the loaded one; persistent roots survive.
class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  /// Outside a frame the scene changes at once; during one, at the end of it.
  /// A scene file that does not build leaves the loaded scene in place and returns false.
  bool LoadScene(const std::string& name);
  const std::string& ActiveSceneName() const { return active_; }
  /// Runs after every successful load with the scene's name; subscribers are kept in order.
  void OnSceneLoaded(std::function<void(const std::string&)> callback) { loaded_.push_back(std::move(callback)); }

  void ApplyPendingLoad();

 private:
  bool LoadNow(const std::string& name);

  Engine& engine_;
  std::string active_;
  std::string pending_;
  std::vector<std::function<void(const std::string&)>> loaded_;
};

}  // namespace engine
