#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Stage.h"

namespace engine {

class Engine;

/// What became of a scene load: pending until the end of the frame that asked for it, then loaded or failed.
class SceneLoad {
 public:
  enum class Status { Pending, Loaded, Failed };
  SceneLoad() = default;
  bool Pending() const { return state_ && *state_ == Status::Pending; }
  bool Loaded() const { return state_ && *state_ == Status::Loaded; }
  /// A load that did not build (or was never asked for) failed.
  bool Failed() const { return !state_ || *state_ == Status::Failed; }

 private:
  friend class SceneManager;
  explicit SceneLoad(std::shared_ptr<Status> state) : state_(std::move(state)) {}
  std::shared_ptr<Status> state_;
};

/// Loads scenes by name from the scenes folder, replacing the loaded one; persistent roots survive.
class SceneManager final : public StageHandler {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager() override;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  /// Outside a frame the scene changes at once; during one, in the frame's scene change stage.
  /// A scene file that does not build leaves the loaded scene in place and the load reports Failed.
  /// A second load asked for in the same frame replaces the first, which then reports Failed.
  SceneLoad LoadScene(const std::string& name);
  const std::string& ActiveSceneName() const { return active_; }
  /// Runs after every successful load with the scene's name; subscribers are kept in order, and one
  /// added by a subscriber runs from the next load on.
  void OnSceneLoaded(std::function<void(const std::string&)> callback) { loaded_.push_back(std::move(callback)); }

  void RunStage(Stage stage) override;

 private:
  bool LoadNow(const std::string& name);

  Engine& engine_;
  std::string active_;
  std::string pending_;
  std::shared_ptr<SceneLoad::Status> pendingStatus_;
  // A deque: a subscriber may add others while it runs, which must not move the one running.
  std::deque<std::function<void(const std::string&)>> loaded_;
};

}  // namespace engine
