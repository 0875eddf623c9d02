#pragma once
// The hot-update module's example scene driver: waits for the update and then places the five
// objects of the example pack "bundlehotfix.example.prefab.n", the UI ones on the scene's canvas.
// Nothing in the game's start-up uses it.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "foundation/TransformRef.h"

namespace BundleHotFix {

class SceneLoadPrefab : public engine::Component {
 public:
  /// The scene's user-interface root, set in the scene.
  TransformRef CanvasTrans;

  /// Before its first frame: subscribes to the scene's update driver (the scene lists this object before
  /// the driver's, so it hears even a report made inside the driver's own first frame).
  void Start() override;
  /// Subscribes the three handlers to the update driver's callback lists, in that order. A handler of a
  /// destroyed object does nothing.
  void SubscribeUpdate(std::vector<std::function<void(bool)>>& finishCallback,
                       std::vector<std::function<void(int, int)>>& downloadUpdate,
                       std::vector<std::function<void(int, int)>>& decompressUpdate);

  void DownloadUpdate(int curIndex, int totalCount);
  void DecompressUpdate(int curIndex, int totalCount);
  /// The update's end, successful or not: then the objects are placed.
  void HotFixCallback(bool isOk);
  /// Places the five objects; one the pack cannot supply is skipped.
  void LoadObject();
};

}  // namespace BundleHotFix
