#pragma once
// A model's animation state machine, reduced to what the game drives: named triggers that switch
// the playing state ("Stay", "Move"). The renderer reads the state and its start time.
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
 public:
  /// The state a freshly built model plays.
  std::string initialState = "Stay";

  void Awake() override;
  /// Switches to the state named by the trigger.
  void SetTrigger(std::string_view trigger);
  const std::string& CurrentState() const { return state_; }
  /// Game time at which the current state began.
  double StateStartTime() const { return stateStart_; }
  int TriggerCount() const { return triggers_; }

 private:
  std::string state_;
  double stateStart_ = 0.0;
  int triggers_ = 0;
};

}  // namespace engine
