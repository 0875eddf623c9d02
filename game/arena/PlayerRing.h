#pragma once
#include "engine/core/Component.h"

/// Keeps the ground ring on its object under the player's herd leader, at the leader's scale, so the
/// player's herd never looks like a rival of the same model; the ring is off while there is no leader.
class PlayerRing : public engine::Component {
 public:
  void LateUpdate() override;
};
