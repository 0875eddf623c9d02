/*
 * Looks the Animator up in Awake and fires its triggers on request; without one, Init logs a
 * warning and both Stay and Move do nothing.
 */
#include "arena/DinasourAnimatorManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

void DinasourAnimatorManager::Awake() { Init(); }

void DinasourAnimatorManager::Init() {
  anim = GetComponent<engine::Animator>();
  if (!anim) engine::Log::Warning("model " + gameObject().name + " has no Animator; it will not animate");
}

void DinasourAnimatorManager::Stay() {
  if (anim) anim->SetTrigger("Stay");
}

void DinasourAnimatorManager::Move() {
  if (anim) anim->SetTrigger("Move");
}
