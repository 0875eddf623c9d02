#pragma once
// Tweens: local position, scale and rotation of scene objects animated over game time, with a
// delay, loops (restart, yoyo, incremental, -1 for ever), ease curves, ids, stop by id or target
// and completion callbacks. Records are pooled: a running tween allocates nothing per frame.
// Depends on: core (objects, transforms, checked references, stages).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Stage.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Engine;

/// Runs every tween of one engine (a service, engine.Get<TweenService>()); its stage ticks them once
/// a frame by the game clock, after the timed routines. A tween whose object was destroyed ends
/// quietly, without its completion callback.
class TweenService final : public StageHandler {
 public:
  /// Plugs itself into the engine's tweens stage.
  explicit TweenService(Engine& engine);
  ~TweenService() override;
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  void RunStage(Stage stage) override;

  /// Moves the local position from its value at the start to `to`.
  TweenHandle MoveLocal(Transform& target, glm::vec3 to, float duration);
  /// Moves one axis (0 x, 1 y, 2 z) of the local position; the other two stay free for other code.
  TweenHandle MoveLocalAxis(Transform& target, int axis, float to, float duration);
  TweenHandle ScaleLocal(Transform& target, glm::vec3 to, float duration);
  /// Turns the local rotation to the angles `toEuler` (degrees) along the shortest way.
  TweenHandle RotateLocal(Transform& target, glm::vec3 toEuler, float duration);

  /// Stops every tween with this id; returns how many.
  int Stop(std::string_view id);
  /// Stops every tween on this object's transform; returns how many.
  int StopTarget(const Transform& target);
  void StopAll();
  /// Tweens not yet ended (a tween whose target is gone counts until the next Tick).
  int ActiveCount() const;
  int ActiveCount(std::string_view id) const;

  /// Advances every tween by dt seconds of game time.
  void Tick(float dt);

 private:
  friend class TweenHandle;
  enum class Channel { Position, Scale, Rotation };

  struct Record {
    uint32_t generation = 0;
    bool active = false;
    bool started = false;
    uint64_t bornTick = 0;
    Channel channel = Channel::Position;
    glm::bvec3 axes{true};
    Ref<GameObject> target;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    glm::vec3 change{0.0f};
    glm::quat fromRotation{1, 0, 0, 0};
    glm::quat toRotation{1, 0, 0, 0};
    float duration = 0.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;
    int loops = 1;
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    std::string id;
    std::function<void()> onComplete;
  };

  TweenHandle Create(Channel channel, Transform& target, float duration);
  Record* Find(uint32_t slot, uint32_t generation);
  void Advance(uint32_t slot, float dt);
  static void Begin(Record& r, Transform& t);
  static void NextLoop(Record& r);
  /// Puts the target where the tween is at progress t of loop number loop.
  static void Apply(const Record& r, Transform& t, int loop, float progress);
  void Complete(uint32_t slot);
  void Free(uint32_t slot);

  Engine& engine_;
  std::vector<Record> records_;
  std::vector<uint32_t> free_;
  uint64_t tick_ = 0;
  int active_ = 0;
};

}  // namespace engine
