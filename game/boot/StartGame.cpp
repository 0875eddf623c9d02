#include "boot/StartGame.h"

#include <string>

#include "boot/ResourceMgr.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "services/AndroidManager.h"
#include "services/CollectInfoEvent.h"

namespace {
constexpr double kSceneDelaySeconds = 0.8;

std::string Progress(const char* verb, int curIndex, int totalCount) {
  return std::string("正在") + verb + "第" + std::to_string(curIndex) + "个文件,总共" + std::to_string(totalCount) +
         "文件";
}
}  // namespace

void StartGame::Awake() { AndroidManager::Instance()->Init(); }

void StartGame::Start() {
  CollectInfoEvent::SendEvent(CollectEventType::LoadingStart);
  ResourceMgr::Instance()->Init();
  if (isCheckFixUpdate) {
    // The update driver arrives with the pack loader; until then a boot asked to update says so
    // and goes on with the built-in resources rather than waiting for ever.
    engine::Log::Error("StartGame: this build has no update driver; the built-in resources are used");
    HotFixCallback(false);
    return;
  }
  StartRoutine("IELoadScene", IELoadScene());
}

void StartGame::DownloadUpdate(int curIndex, int totalCount) {
  engine::Log::Info(Progress("下载", curIndex, totalCount));
}

void StartGame::DecompressUpdate(int curIndex, int totalCount) {
  engine::Log::Info(Progress("解压", curIndex, totalCount));
}

void StartGame::HotFixCallback(bool isOk) {
  engine::Log::Info(isOk ? "完成资源更新" : "资源更新失败");
  ResourceMgr::Instance()->curLoadResType = isOk ? LoadResType::AssetBundle : LoadResType::Resources;
  StartRoutine("IELoadScene", IELoadScene());
}

engine::Routine StartGame::IELoadScene() {
  engine::Log::Info("资源加载方式 " + std::string(LoadResTypeName(ResourceMgr::Instance()->curLoadResType)));
  engine::Log::Info("IELoadScene");
  co_await engine::WaitSeconds(kSceneDelaySeconds);
  gameObject().engine().Get<engine::SceneManager>().LoadScene("MainScene");
}
