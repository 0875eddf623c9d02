// The ring under the player's leader: it follows the leader and goes once the player's herd has none.
#include "SteeringFixture.h"
#include "arena/PlayerRing.h"
#include "engine/visual/GroundRing.h"

namespace arena_test {
namespace {

class PlayerRingTest : public SteeringFixture {};

TEST_F(PlayerRingTest, FollowsThePlayersLeaderAndGoesWithIt) {
  engine::GameObject& obj = world.engine().CreateObject("PlayerRing");
  auto* ring = obj.AddComponent<engine::GroundRing>();
  obj.AddComponent<PlayerRing>();
  ring->SetEnabled(false);
  PlayerControl& player = MakePlayer({20, 1, 10});
  world.Step();

  const engine::Transform& leader = player.dinasourGrup->leaderDinasour->transform();
  EXPECT_TRUE(ring->Enabled());
  EXPECT_EQ(obj.transform().Position(), leader.Position());
  EXPECT_EQ(obj.transform().LocalScale(), leader.LossyScale());

  player.dinasourGrup->RecycleAll();
  world.Step();
  EXPECT_FALSE(ring->Enabled()) << "no leader, no ring";
}

}  // namespace
}  // namespace arena_test
