/*
 * Checks when an Animator changes state and which start time it keeps, on an object that stays
 * inactive until initialState is set, so that the component wakes with it.
 */
#include <gtest/gtest.h>

#include "common/TestWorld.h"
#include "engine/animation/Animator.h"

namespace {

TEST(Animator, ATriggerSwitchesTheStateOnceAndRemembersWhenItBegan) {
  test::TestWorld world;
  engine::GameObject& model = world.engine().CreateObject("Model");
  model.SetActive(false);
  auto* animator = model.AddComponent<engine::Animator>();
  animator->initialState = "Move";
  model.SetActive(true);
  EXPECT_EQ(animator->CurrentState(), "Move");

  world.Step(30);
  animator->SetTrigger("Stay");
  EXPECT_EQ(animator->CurrentState(), "Stay");
  // 30 frames of 1/60 s put the game clock at 0.5 s.
  EXPECT_DOUBLE_EQ(animator->StateStartTime(), 0.5);

  world.Step(30);
  animator->SetTrigger("Stay");  // already playing: the walk cycle must not restart
  EXPECT_DOUBLE_EQ(animator->StateStartTime(), 0.5);
  // The second trigger changed no state but is counted all the same.
  EXPECT_EQ(animator->TriggerCount(), 2);
}

}  // namespace
