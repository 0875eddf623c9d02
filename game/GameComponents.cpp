#include "GameComponents.h"

#include "arena/DinasourAnimatorManager.h"
#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "engine/assets/ComponentRegistry.h"

namespace {

void RegisterArenaBodies(engine::ComponentRegistry& registry) {
  registry.Register<DinasourAnimatorManager>("DinasourAnimatorManager");
  registry.Register<MemberDinasour>("MemberDinasour")
      .Field("modelId", &MemberDinasour::modelId)
      .Field("targetOffset", &MemberDinasour::targetOffset)
      .Field("changeFrame", &MemberDinasour::changeFrame);
  registry.Register<DinasourGroup>("DinasourGroup")
      .Field("modelId", &DinasourGroup::modelId)
      .Field("moveSpeed", &DinasourGroup::moveSpeed)
      .Field("angleSpeed", &DinasourGroup::angleSpeed)
      .Field("mainDinasourScale", &DinasourGroup::mainDinasourScale)
      .Field("normalDinasourScale", &DinasourGroup::normalDinasourScale)
      .Field("initMenberCount", &DinasourGroup::initMenberCount)
      .Field("MaxMemberCount", &DinasourGroup::MaxMemberCount)
      .Field("groupRange", &DinasourGroup::groupRange)
      .Field("checkTouchFrameRate", &DinasourGroup::checkTouchFrameRate);
  registry.Register<GameControl>("GameControl")
      .Field("groupPointContainer", &GameControl::groupPointContainer)
      .Field("groupCount", &GameControl::groupCount);
}

}  // namespace

void RegisterGameComponents(engine::ComponentRegistry& registry) { RegisterArenaBodies(registry); }
