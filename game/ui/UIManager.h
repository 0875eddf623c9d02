#pragma once
// The main scene's screen controller: creates every listed panel at start-up, one per frame, while the
// loading screen shows the percentage; then every screen change goes through ShowPanel and HidePanel.
#include <map>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "foundation/MonoSingletonBase.h"
#include "foundation/TransformRef.h"
#include "ui/BasePanel.h"
#include "ui/UIPanelData.h"

class LoadingPanel;

class UIManager : public MonoSingletonBase<UIManager> {
 public:
  /// The camera of the UI canvas; the HUD places world points on the canvas through it.
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<LoadingPanel> loadingPanel;
  PanelType curUIPanelType = PanelType::None;
  /// The layer containers of the canvas ("UI", "Dialog", "PopPanel").
  std::vector<TransformRef> layerList;
  std::map<PanelType, engine::Ref<BasePanel>> panelDict;
  std::vector<engine::Ref<BasePanel>> panelStack;
  int loadingPanelIndex = 0;
  int loadingPanelCount = 0;

  void Awake() override;
  void Start() override;
  /// Starts IELoadPanel.
  void Init() override;

  /// Shows a panel, pushing it on the stack; the top panel is hidden unless the new one is a PopPanel.
  void ShowPanel(PanelType panelType);
  /// Closes the top panel and shows the one beneath; a stack of one or none stays as it is.
  void HidePanel();
  /// The cached panel, created on demand (unplaced and uninitialised) when the list lacks it.
  BasePanel* GetPanel(PanelType panelType);
  void LoadAndInitPanel(const UIPanelStruct& uiPanelStruct);
  engine::Routine IELoadPanel();
  void LoadingFinish();

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  /// A new instance of the panel template, or null after one error line (a template without a panel
  /// component leaves nothing behind).
  static BasePanel* LoadPanel(const std::string& name);
  static void SaveProfileAndSettings();
};
