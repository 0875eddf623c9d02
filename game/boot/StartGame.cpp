/*
 * Runs the boot scene, either through the hot update or straight on to the main scene. With the
 * update on, control passes to the UpdateAssetBundle driver, whose finish callback picks the
 * resource mode and only then starts the scene routine. Both paths end in IELoadScene.
 */
#include "boot/StartGame.h"

#include <string>

#include "BundleHotFix/UpdateAssetBundle.h"
#include "boot/ResourceMgr.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "services/AndroidManager.h"
#include "services/CollectInfoEvent.h"

namespace {
constexpr double kSceneDelaySeconds = 0.8;

// Progress("下载", 2, 5) gives "正在下载第2个文件,总共5文件".
std::string Progress(const char* verb, int curIndex, int totalCount) {
  return std::string("正在") + verb + "第" + std::to_string(curIndex) + "个文件,总共" + std::to_string(totalCount) +
         "文件";
}
}  // namespace

void StartGame::Awake() { AndroidManager::Instance()->Init(); }

void StartGame::Start() {
  CollectInfoEvent::SendEvent(CollectEventType::LoadingStart);
  // Marks the loader persistent before a mode is chosen, so the choice survives the change to the
  // main scene.
  ResourceMgr::Instance()->Init();
  if (isCheckFixUpdate) {
    SetupUpdate();
    return;
  }
  StartRoutine("IELoadScene", IELoadScene());
}

void StartGame::SetupUpdate() {
  BundleHotFix::UpdateAssetBundle* driver = BundleHotFix::UpdateAssetBundle::Instance();
  if (!driver) {
    // Waiting for a driver that is not there would hold the boot for ever.
    engine::Log::Error("StartGame: the boot scene has no UpdateAssetBundle; the built-in resources are used");
    HotFixCallback(false);
    return;
  }
  // The driver's callbacks hold this checked reference instead of a bare pointer, so one that
  // arrives after the component is destroyed does nothing.
  const engine::Ref<StartGame> self(this);
  driver->finishCallback.push_back([self](bool isOk) {
    if (StartGame* alive = self.Get()) alive->HotFixCallback(isOk);
  });
  driver->downloadUpdate.push_back([self](int curIndex, int totalCount) {
    if (StartGame* alive = self.Get()) alive->DownloadUpdate(curIndex, totalCount);
  });
  driver->decompressUpdate.push_back([self](int curIndex, int totalCount) {
    if (StartGame* alive = self.Get()) alive->DecompressUpdate(curIndex, totalCount);
  });
  // Started after all three subscriptions, so a callback fired from within this call is not
  // missed.
  driver->StartUpdate();
}

void StartGame::DownloadUpdate(int curIndex, int totalCount) {
  engine::Log::Info(Progress("下载", curIndex, totalCount));
}

void StartGame::DecompressUpdate(int curIndex, int totalCount) {
  engine::Log::Info(Progress("解压", curIndex, totalCount));
}

void StartGame::HotFixCallback(bool isOk) {
  engine::Log::Info(isOk ? "完成资源更新" : "资源更新失败");
  // The assignment switches the loader at once, so it must come before the routine that loads the
  // main scene.
  ResourceMgr::Instance()->curLoadResType = isOk ? LoadResType::AssetBundle : LoadResType::Resources;
  StartRoutine("IELoadScene", IELoadScene());
}

engine::Routine StartGame::IELoadScene() {
  engine::Log::Info("资源加载方式 " + std::string(LoadResTypeName(ResourceMgr::Instance()->curLoadResType)));
  engine::Log::Info("IELoadScene");
  co_await engine::WaitSeconds(kSceneDelaySeconds);
  gameObject().engine().Get<engine::SceneManager>().LoadScene("MainScene");
}
