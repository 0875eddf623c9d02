/*
 * Builds the table that ties names in scene and template files to C++ classes and their members.
 * RegisterGameComponents starts the game root, defines the physics layers, then passes the
 * engine's registry through the helper groups. Register opens the entry of a class, and a Field
 * call chained to it pairs a file key with a pointer to one of its members. The compiler checks
 * the pointer but not the string, so a changed key still builds yet no longer matches files that
 * use the old one.
 */
#include "GameComponents.h"

#include "BundleHotFix/BundleLoadManager.h"
#include "BundleHotFix/Loom.h"
#include "BundleHotFix/SceneLoadPrefab.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "arena/CameraFollow.h"
#include "arena/DinasourAnimatorManager.h"
#include "arena/DinasourGroup.h"
#include "arena/DirectionInput.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "arena/PlayerRing.h"
#include "arena/WanderDiansour.h"
#include "arena/WanderDinasourGenerator.h"
#include "boot/LuaMgr.h"
#include "boot/StartGame.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "foundation/GameRoot.h"
#include "foundation/RefFields.h"
#include "services/AdManager.h"
#include "services/AndroidManager.h"
#include "ui/DeadPanel.h"
#include "ui/DinasourPosItem.h"
#include "ui/GameEndItem.h"
#include "ui/GameEndPanel.h"
#include "ui/GamePanel.h"
#include "ui/GameRankItem.h"
#include "ui/HerdLabelItem.h"
#include "ui/LoadingPanel.h"
#include "ui/MainPanel.h"
#include "ui/ProgressBarNoMask.h"
#include "ui/SettingPanel.h"
#include "ui/ShowFPS.h"
#include "ui/SkinSelectPanel.h"
#include "ui/SkinSelectPanelItem.h"
#include "ui/TweenAnimation.h"
#include "ui/UIManager.h"
#include "ui/UnLockPanel.h"

namespace {

// The two layer numbers must differ: a query for the herd layer alone would otherwise also cover
// the hull parts moved onto the mass layer.
constexpr int kMassLayer = 8;
constexpr int kHerdLayer = 9;

// Adds to the registry it is handed and keeps nothing itself, so the argument has to be the
// engine's own registry and not a copy. The same holds for the other helpers.
void RegisterArenaBodies(engine::ComponentRegistry& registry) {
  // Has no fields because Awake finds the Animator on the component's own object; a file only has
  // to name the component.
  registry.Register<DinasourAnimatorManager>("DinasourAnimatorManager");
  // modelId is also a key of DinasourGroup, but the two are members of separate classes, so
  // setting one in a file leaves the other as it was.
  registry.Register<MemberDinasour>("MemberDinasour")
      .Field("modelId", &MemberDinasour::modelId)
      .Field("targetOffset", &MemberDinasour::targetOffset)
      .Field("changeFrame", &MemberDinasour::changeFrame);
  // curMenberCount and leaderDinasour, which CameraFollow reads during play, are not keys here, so
  // a file cannot set them through this entry. The starting count, the maximum and the range carry
  // kNotNegative; the speeds, the scales and checkTouchFrameRate do not.
  registry.Register<DinasourGroup>("DinasourGroup")
      .Field("modelId", &DinasourGroup::modelId)
      .Field("moveSpeed", &DinasourGroup::moveSpeed)
      .Field("angleSpeed", &DinasourGroup::angleSpeed)
      .Field("mainDinasourScale", &DinasourGroup::mainDinasourScale)
      .Field("normalDinasourScale", &DinasourGroup::normalDinasourScale)
      .Field("initMenberCount", &DinasourGroup::initMenberCount, engine::kNotNegative)
      .Field("MaxMemberCount", &DinasourGroup::MaxMemberCount, engine::kNotNegative)
      .Field("groupRange", &DinasourGroup::groupRange, engine::kNotNegative)
      .Field("checkTouchFrameRate", &DinasourGroup::checkTouchFrameRate);
  // kNotNegative still admits zero, so code that uses groupCount has to cope with no groups at
  // all.
  registry.Register<GameControl>("GameControl")
      .Field("groupPointContainer", &GameControl::groupPointContainer)
      .Field("groupCount", &GameControl::groupCount, engine::kNotNegative);
}

void RegisterArenaSteering(engine::ComponentRegistry& registry) {
  registry.Register<DirectionInput>("DirectionInput").Field("enableTouch", &DirectionInput::enableTouch);
  // A file can place this component but has no values to set on it through this entry.
  registry.Register<PlayerRing>("PlayerRing");
  // The name here is WanderDiansour, while the generator below is spelled WanderDinasourGenerator.
  // Files have to use each spelling exactly as it is registered.
  registry.Register<WanderDiansour>("WanderDiansour")
      .Field("animator", &WanderDiansour::animator)
      .Field("modelTran", &WanderDiansour::modelTran)
      .Field("moveSpeed", &WanderDiansour::moveSpeed)
      .Field("angleSpeed", &WanderDiansour::angleSpeed)
      .Field("moveDirection", &WanderDiansour::moveDirection)
      .Field("dinasourType", &WanderDiansour::dinasourType)
      .Field("checkHitFrame", &WanderDiansour::checkHitFrame)
      .Field("changeAngleSecond", &WanderDiansour::changeAngleSecond);
  // maxGenerateCount may be zero but is marked against negative values; intervalTime carries no
  // such mark.
  registry.Register<WanderDinasourGenerator>("WanderDinasourGenerator")
      .Field("pointContainer", &WanderDinasourGenerator::pointContainer)
      .Field("intervalTime", &WanderDinasourGenerator::intervalTime)
      .Field("maxGenerateCount", &WanderDinasourGenerator::maxGenerateCount, engine::kNotNegative);
  // Some of these values do not outlast CameraFollow::Init: it points selfTransform at its own
  // object and switches to game mode, which overwrites distance, angle, fieldOfView and
  // cameraMode. To change the view in play through a file, set the gameMode keys; for the skin
  // preview, set the skinMode keys.
  registry.Register<CameraFollow>("CameraFollow")
      .Field("selfTransform", &CameraFollow::selfTransform)
      .Field("followSpeed", &CameraFollow::followSpeed)
      .Field("skinModeDistance", &CameraFollow::skinModeDistance)
      .Field("skinModeAngle", &CameraFollow::skinModeAngle)
      .Field("skinModefieldOfView", &CameraFollow::skinModefieldOfView)
      .Field("gameModeDistance", &CameraFollow::gameModeDistance)
      .Field("gameModeAngle", &CameraFollow::gameModeAngle)
      .Field("gameModefieldOfView", &CameraFollow::gameModefieldOfView)
      .Field("distance", &CameraFollow::distance)
      .Field("angle", &CameraFollow::angle)
      .Field("fieldOfView", &CameraFollow::fieldOfView)
      .Field("isFollow", &CameraFollow::isFollow)
      .Field("cameraMode", &CameraFollow::cameraMode);
}

// The split into helpers only groups the entries. A class can move to another helper without any
// change to its name or keys in the files.
void RegisterMainScreens(engine::ComponentRegistry& registry) {
  // hightestCountTxt is spelled the same in the key and the member. Renaming the member alone is
  // harmless to files, but renaming the key means updating every file that sets it.
  registry.Register<MainPanel>("MainPanel")
      .Field("nickNameTxt", &MainPanel::nickNameTxt)
      .Field("hightestCountTxt", &MainPanel::hightestCountTxt)
      .Field("lvNameTxt", &MainPanel::lvNameTxt)
      .Field("lvProTxt", &MainPanel::lvProTxt)
      .Field("lvProgress", &MainPanel::lvProgress)
      .Field("addBtnGO", &MainPanel::addBtnGO)
      .Field("startBtn", &MainPanel::startBtn)
      .Field("settingBtn", &MainPanel::settingBtn)
      .Field("skinBtn", &MainPanel::skinBtn)
      .Field("skinIconImg", &MainPanel::skinIconImg)
      .Field("tryBadgeGO", &MainPanel::tryBadgeGO);
  // closeBtn is also a key of SkinSelectPanel and UnLockPanel; each entry binds its own class's
  // member.
  registry.Register<SettingPanel>("SettingPanel")
      .Field("versionTxt", &SettingPanel::versionTxt)
      .Field("musicSlider", &SettingPanel::musicSlider)
      .Field("soundSlider", &SettingPanel::soundSlider)
      .Field("closeBtn", &SettingPanel::closeBtn);
}

void RegisterWidgets(engine::ComponentRegistry& registry) {
  registry.Register<ProgressBarNoMask>("ProgressBarNoMask")
      .Field("changeSprite", &ProgressBarNoMask::changeSprite)
      .Field("changeType", &ProgressBarNoMask::changeType)
      .Field("minX", &ProgressBarNoMask::minX)
      .Field("maxX", &ProgressBarNoMask::maxX)
      .Field("minY", &ProgressBarNoMask::minY)
      .Field("maxY", &ProgressBarNoMask::maxY);
  // The use time, the delay and their random ranges are all marked against negative values, while
  // loopTimes is not, so this entry does not rule out a negative loop count. The key
  // dalayRandomRange has to be written in files just as it stands here.
  registry.Register<TweenAnimation>("TweenAnimation")
      .Field("autoPlay", &TweenAnimation::autoPlay)
      .Field("tweenType", &TweenAnimation::tweenType)
      .Field("begin", &TweenAnimation::begin)
      .Field("end", &TweenAnimation::end)
      .Field("useTime", &TweenAnimation::useTime, engine::kNotNegative)
      .Field("useTimeRandomRange", &TweenAnimation::useTimeRandomRange, engine::kNotNegative)
      .Field("delayTime", &TweenAnimation::delayTime, engine::kNotNegative)
      .Field("dalayRandomRange", &TweenAnimation::dalayRandomRange, engine::kNotNegative)
      .Field("looptype", &TweenAnimation::looptype)
      .Field("loopTimes", &TweenAnimation::loopTimes)
      .Field("easeType", &TweenAnimation::easeType);
  // An interval of zero passes the kNotNegative mark, so only values below zero are excluded.
  registry.Register<ShowFPS>("ShowFPS").Field("f_UpdateInterval", &ShowFPS::f_UpdateInterval, engine::kNotNegative);
}

// No entry in this group refers to another one: a panel and the items shown with it are tied
// together by the files and their own code, not by this table.
void RegisterMatchScreens(engine::ComponentRegistry& registry) {
  // Each of these keys appears again in GameEndItem. The two entries are independent, so a key
  // renamed here has to be renamed there separately if they are to stay alike.
  registry.Register<GameRankItem>("GameRankItem")
      .Field("rankTxt", &GameRankItem::rankTxt)
      .Field("countTxt", &GameRankItem::countTxt)
      .Field("nickNameTxt", &GameRankItem::nickNameTxt)
      .Field("dinasourImg", &GameRankItem::dinasourImg)
      .Field("playerBG", &GameRankItem::playerBG);
  registry.Register<DinasourPosItem>("DinasourPosItem")
      .Field("dirImg", &DinasourPosItem::dirImg)
      .Field("countTxt", &DinasourPosItem::countTxt)
      .Field("bodyTransform", &DinasourPosItem::bodyTransform);
  registry.Register<HerdLabelItem>("HerdLabelItem").Field("countTxt", &HerdLabelItem::countTxt);
  // The fields cover the panel's own members only. GameRankItem, DinasourPosItem and HerdLabelItem
  // need the entries above, because one Register call describes one class.
  registry.Register<GamePanel>("GamePanel")
      .Field("downTimeTxt", &GamePanel::downTimeTxt)
      .Field("killCountTxt", &GamePanel::killCountTxt)
      .Field("tipsTxt", &GamePanel::tipsTxt)
      .Field("tipsTransform", &GamePanel::tipsTransform)
      .Field("selfCountTxt", &GamePanel::selfCountTxt)
      .Field("selfNameTxt", &GamePanel::selfNameTxt)
      .Field("selfItemTransform", &GamePanel::selfItemTransform)
      .Field("rankItemContainer", &GamePanel::rankItemContainer)
      .Field("posItemContainer", &GamePanel::posItemContainer)
      .Field("guideGO", &GamePanel::guideGO)
      .Field("handGO", &GamePanel::handGO)
      .Field("contentGO", &GamePanel::contentGO)
      .Field("startBtn", &GamePanel::startBtn)
      .Field("markerBand", &GamePanel::markerBand)
      .Field("labelArea", &GamePanel::labelArea)
      .Field("herdLabelContainer", &GamePanel::herdLabelContainer);
  registry.Register<GameEndItem>("GameEndItem")
      .Field("countTxt", &GameEndItem::countTxt)
      .Field("nickNameTxt", &GameEndItem::nickNameTxt)
      .Field("scoreTxt", &GameEndItem::scoreTxt)
      .Field("rankTxt", &GameEndItem::rankTxt)
      .Field("bgImg", &GameEndItem::bgImg)
      .Field("rankImg", &GameEndItem::rankImg)
      .Field("deadImg", &GameEndItem::deadImg)
      .Field("dinasourImg", &GameEndItem::dinasourImg)
      .Field("playerBG", &GameEndItem::playerBG);
  registry.Register<GameEndPanel>("GameEndPanel")
      .Field("itemContainer", &GameEndPanel::itemContainer)
      .Field("titleTransform", &GameEndPanel::titleTransform)
      .Field("scoreTxt", &GameEndPanel::scoreTxt)
      .Field("doubleBtnGO", &GameEndPanel::doubleBtnGO)
      .Field("continueBtn", &GameEndPanel::continueBtn)
      .Field("placeTxt", &GameEndPanel::placeTxt)
      .Field("selfIconImg", &GameEndPanel::selfIconImg)
      .Field("footerTransform", &GameEndPanel::footerTransform);
  // scoreTxt and continueBtn are keys of GameEndPanel too, but a reference set on one panel does
  // not reach the other.
  registry.Register<DeadPanel>("DeadPanel")
      .Field("killTxt", &DeadPanel::killTxt)
      .Field("scoreTxt", &DeadPanel::scoreTxt)
      .Field("continueBtn", &DeadPanel::continueBtn);
}

void RegisterSkinScreens(engine::ComponentRegistry& registry) {
  // The doubled word in lockLockMaskGO is part of the key, so files must repeat it.
  registry.Register<SkinSelectPanelItem>("SkinSelectPanelItem")
      .Field("skinImg", &SkinSelectPanelItem::skinImg)
      .Field("curUseMarkGO", &SkinSelectPanelItem::curUseMarkGO)
      .Field("lockLockMaskGO", &SkinSelectPanelItem::lockLockMaskGO)
      .Field("curSelectBoxGO", &SkinSelectPanelItem::curSelectBoxGO)
      .Field("itemBtn", &SkinSelectPanelItem::itemBtn)
      .Field("tryBadgeGO", &SkinSelectPanelItem::tryBadgeGO);
  // progressTxt is a key of LoadingPanel as well; here it binds this panel's own member.
  registry.Register<SkinSelectPanel>("SkinSelectPanel")
      .Field("itemContainer", &SkinSelectPanel::itemContainer)
      .Field("btnContainer", &SkinSelectPanel::btnContainer)
      .Field("descTxt", &SkinSelectPanel::descTxt)
      .Field("progressTxt", &SkinSelectPanel::progressTxt)
      .Field("canTryCountTxt", &SkinSelectPanel::canTryCountTxt)
      .Field("missionProgress", &SkinSelectPanel::missionProgress)
      .Field("unLockTransform", &SkinSelectPanel::unLockTransform)
      .Field("closeBtn", &SkinSelectPanel::closeBtn);
  registry.Register<UnLockPanel>("UnLockPanel")
      .Field("iconImg", &UnLockPanel::iconImg)
      .Field("closeBtn", &UnLockPanel::closeBtn)
      .Field("skinNameTxt", &UnLockPanel::skinNameTxt)
      .Field("missionTxt", &UnLockPanel::missionTxt);
}

}  // namespace

// Has to run before a scene or template that names these components is loaded, since until then
// the registry has no entry to match their names against.
void RegisterGameComponents(engine::Engine& engine) {
  // Starting the root ahead of the layers and the registry means that anything below that uses an
  // Instance accessor already meets the new game state.
  GameRoot::Start(engine);
  // Hull parts named "Mass" are moved onto this layer by Util::ChangeClashObjLayer.
  engine.layers().Define(kMassLayer, "Mass");
  // Herd bodies: the connectivity check asks the physics for this layer alone.
  engine.layers().Define(kHerdLayer, "Herd");
  // The reference binds the engine's own registry, so the entries added by the helpers all end up
  // in one place.
  auto& registry = engine.Get<engine::ComponentRegistry>();
  registry.Register<StartGame>("StartGame").Field("isCheckFixUpdate", &StartGame::isCheckFixUpdate);
  registry.Register<AndroidManager>("AndroidManager");
  registry.Register<UIManager>("UIManager")
      .Field("uiCamera", &UIManager::uiCamera)
      .Field("loadingPanel", &UIManager::loadingPanel)
      .Field("layerList", &UIManager::layerList);
  registry.Register<LoadingPanel>("LoadingPanel").Field("progressTxt", &LoadingPanel::progressTxt);
  registry.Register<AdManager>("AdManager");
  // No class is registered by two helpers. When moving an entry from one helper to another, take
  // it out of the first so that its name stays unique.
  RegisterMainScreens(registry);
  RegisterWidgets(registry);
  RegisterMatchScreens(registry);
  RegisterArenaBodies(registry);
  RegisterArenaSteering(registry);
  RegisterSkinScreens(registry);
  // The classes from here to UpdateAssetBundle live in the BundleHotFix namespace, but files name
  // them without it. Their short names therefore share one set with the game's other components
  // and must not repeat any of those.
  registry.Register<BundleHotFix::Loom>("Loom");
  registry.Register<BundleHotFix::BundleLoadManager>("BundleLoadManager");
  // This key starts with a capital letter, unlike most keys in the table, and matches the member's
  // spelling.
  registry.Register<BundleHotFix::SceneLoadPrefab>("SceneLoadPrefab")
      .Field("CanvasTrans", &BundleHotFix::SceneLoadPrefab::CanvasTrans);
  // Because the switches and the server address are fields, a scene or template file can set them
  // without a rebuild of the program.
  registry.Register<BundleHotFix::UpdateAssetBundle>("UpdateAssetBundle")
      .Field("isAutoStart", &BundleHotFix::UpdateAssetBundle::isAutoStart)
      .Field("isOpenUpdateAssets", &BundleHotFix::UpdateAssetBundle::isOpenUpdateAssets)
      .Field("serverAddr", &BundleHotFix::UpdateAssetBundle::serverAddr);
  // Last in the main scene, so that its scripts find the match controller awake.
  registry.Register<LuaMgr>("LuaMgr");
}
