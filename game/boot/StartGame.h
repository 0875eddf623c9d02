#pragma once
// The boot scene's start-up: the host bridge, the loading-start event, the resource loader, the
// resource mode and, 0.8 seconds later, the main scene.
#include "engine/core/Component.h"

class StartGame : public engine::Component {
 public:
  /// Run the hot update and choose the resource mode from its result; off: built-in resources.
  bool isCheckFixUpdate = false;

  void Awake() override;
  void Start() override;

  /// Subscribes to the update driver's three callback lists, then starts the update.
  void SetupUpdate();
  void DownloadUpdate(int curIndex, int totalCount);
  void DecompressUpdate(int curIndex, int totalCount);
  /// The update's end: fixes the resource mode and starts IELoadScene.
  void HotFixCallback(bool isOk);
  engine::Routine IELoadScene();
};
