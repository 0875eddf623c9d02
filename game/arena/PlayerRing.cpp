/*
 * Looks the leader up anew through player and herd at each call, so a change of leader needs no
 * notice here; a null at any link hides the ring, which then stays at its last place.
 */
#include "arena/PlayerRing.h"

#include "arena/DinasourGroup.h"
#include "arena/MemberDinasour.h"
#include "arena/PlayerControl.h"
#include "engine/visual/GroundRing.h"

void PlayerRing::LateUpdate() {
  auto* ring = GetComponent<engine::GroundRing>();
  if (!ring) return;
  const PlayerControl* player = PlayerControl::Instance();
  const DinasourGroup* herd = player ? player->dinasourGrup.Get() : nullptr;
  const MemberDinasour* leader = herd ? herd->leaderDinasour.Get() : nullptr;
  const bool shown = leader && leader->gameObject().ActiveInHierarchy();
  if (shown) {
    const engine::Transform& at = leader->transform();
    transform().SetPosition(at.Position());
    transform().SetLocalScale(at.LossyScale());
  }
  if (ring->Enabled() != shown) ring->SetEnabled(shown);
}
