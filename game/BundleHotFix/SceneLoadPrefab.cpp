/*
 * Places a fixed table of prefabs once the resource update is over. Start hooks the handlers into
 * the update driver, or goes straight to LoadObject when the scene has none. The two progress
 * handlers only log; the finish handler logs the outcome and loads the objects either way.
 */
#include "BundleHotFix/SceneLoadPrefab.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>

#include "BundleHotFix/BundleLoadManager.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace BundleHotFix {
namespace {

struct Placement {
  const char* name;
  std::optional<glm::vec3> onCanvasAt;  // none: left where it was created
};

// No position and a zero position differ: "baoshi" stays where it was created, while "button" is
// moved onto the canvas, at its origin.
const Placement kObjects[] = {
    {"baoshi", std::nullopt},
    {"libao", std::nullopt},
    {"button", glm::vec3(0.0f, 0.0f, 0.0f)},
    {"Image1", glm::vec3(0.0f, 100.0f, 0.0f)},
    {"Image2", glm::vec3(0.0f, -100.0f, 0.0f)},
};

// Progress("下载", 2, 5) gives "正在下载第2个文件,总共5文件".
std::string Progress(const char* verb, int curIndex, int totalCount) {
  return std::string("正在") + verb + "第" + std::to_string(curIndex) + "个文件,总共" + std::to_string(totalCount) +
         "文件";
}

}  // namespace

void SceneLoadPrefab::Start() {
  UpdateAssetBundle* driver = UpdateAssetBundle::Instance();
  if (!driver) {
    // Waiting for a driver that is not there would leave the scene empty for ever.
    engine::Log::Error("SceneLoadPrefab: the scene has no UpdateAssetBundle; the objects are placed at once");
    LoadObject();
    return;
  }
  SubscribeUpdate(driver->finishCallback, driver->downloadUpdate, driver->decompressUpdate);
}

void SceneLoadPrefab::SubscribeUpdate(std::vector<std::function<void(bool)>>& finishCallback,
                                      std::vector<std::function<void(int, int)>>& downloadUpdate,
                                      std::vector<std::function<void(int, int)>>& decompressUpdate) {
  // Each handler holds its own copy of this reference, because the driver's lists keep the
  // handlers after this call returns. The test before each use is what makes them do nothing once
  // the object is destroyed; a bare this would dangle.
  const engine::Ref<SceneLoadPrefab> self(this);
  finishCallback.push_back([self](bool isOk) {
    if (self) self->HotFixCallback(isOk);
  });
  downloadUpdate.push_back([self](int curIndex, int totalCount) {
    if (self) self->DownloadUpdate(curIndex, totalCount);
  });
  decompressUpdate.push_back([self](int curIndex, int totalCount) {
    if (self) self->DecompressUpdate(curIndex, totalCount);
  });
}

void SceneLoadPrefab::DownloadUpdate(int curIndex, int totalCount) {
  engine::Log::Info(Progress("下载", curIndex, totalCount));
}

void SceneLoadPrefab::DecompressUpdate(int curIndex, int totalCount) {
  engine::Log::Info(Progress("解压", curIndex, totalCount));
}

void SceneLoadPrefab::HotFixCallback(bool isOk) {
  engine::Log::Info(isOk ? "完成资源更新" : "资源更新失败");
  LoadObject();
}

void SceneLoadPrefab::LoadObject() {
  for (const Placement& placement : kObjects) {
    // ResType::None leaves the choice of source to the loader's current mode.
    engine::GameObject* object = BundleLoadManager::Instance()->LoadPrefab(placement.name, ResType::None);
    if (!object || !placement.onCanvasAt) continue;
    // The parent is set before the position, because a local position is relative to the parent:
    // "Image1" ends up at 100 on the y axis from the canvas's origin.
    object->transform().SetParent(CanvasTrans.Get(), false);
    object->transform().SetLocalPosition(*placement.onCanvasAt);
  }
}

}  // namespace BundleHotFix
