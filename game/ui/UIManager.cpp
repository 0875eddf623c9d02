/*
 * Loads the listed panels behind the loading screen and then runs navigation as a stack. Start
 * readies the services, and IELoadPanel creates, places and initialises one panel per frame before
 * LoadingFinish opens the main panel. ShowPanel and HidePanel share panelStack, whose last entry
 * is the panel on top, while panelDict keeps created panels for reuse.
 */
#include "ui/UIManager.h"

#include <string>

#include "boot/ResourceMgr.h"
#include "data/MissionCheckMgr.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"
#include "services/AdManager.h"
#include "services/AndroidManager.h"
#include "services/AudioManager.h"
#include "services/CollectInfoEvent.h"
#include "ui/AtlasManager.h"
#include "ui/LoadingPanel.h"

void UIManager::Awake() {
  if (LoadingPanel* loading = loadingPanel.Get()) loading->gameObject().SetActive(true);
}

void UIManager::Start() {
  // These services are initialised before panel loading starts, so that a panel's Init can use
  // them.
  AtlasManager::Instance()->Init();
  MissionCheckMgr::Instance()->Init();
  AdManager::Instance()->Init();
  AndroidManager::Instance()->Init();
  AudioManager::Instance()->Init();
  Init();
}

void UIManager::Init() { StartRoutine("IELoadPanel", IELoadPanel()); }

engine::Routine UIManager::IELoadPanel() {
  // The list is copied because the routine spans many frames, and a reference would dangle if the
  // panel data were reloaded meanwhile.
  const std::vector<UIPanelStruct> list = UIPanelData::Instance().MainSceneUIList;
  loadingPanelIndex = 0;
  loadingPanelCount = static_cast<int>(list.size());
  for (const UIPanelStruct& entry : list) {
    LoadAndInitPanel(entry);
    co_await engine::NextFrame();
    ++loadingPanelIndex;
    if (LoadingPanel* loading = loadingPanel.Get()) {
      // The count cannot be zero inside the loop. With 8 panels the third one brings the bar to
      // 0.375; an empty list goes straight to LoadingFinish.
      loading->SetProgress(static_cast<float>(loadingPanelIndex) / static_cast<float>(loadingPanelCount));
    }
  }
  LoadingFinish();
}

void UIManager::LoadAndInitPanel(const UIPanelStruct& uiPanelStruct) {
  BasePanel* base = LoadPanel(std::string(PanelTypeName(uiPanelStruct.panelType)));
  if (!base) return;
  engine::GameObject& panel = base->gameObject();
  // Every container of that name in turn: with two, the later one wins.
  for (const TransformRef& layer : layerList) {
    if (layer && layer->gameObject().name == PanelLayerTypeName(uiPanelStruct.layerType)) {
      panel.transform().SetParent(layer.Get(), false);
    }
  }
  // Offsets and the local transform are reset after parenting, since they are measured against the
  // new parent.
  if (auto* rect = panel.GetComponent<engine::RectTransform>()) {
    rect->SetOffsetMax({0.0f, 0.0f});
    rect->SetOffsetMin({0.0f, 0.0f});
  }
  panel.transform().SetLocalPosition(glm::vec3(0.0f));
  panel.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  panel.transform().SetLocalScale(glm::vec3(1.0f));
  base->selfPanelType = uiPanelStruct.panelType;
  base->layerType = uiPanelStruct.layerType;
  // Init runs with the parent and both types already set, and while this method has not yet
  // switched the panel off.
  base->Init();
  panelDict[uiPanelStruct.panelType] = base;
  panel.SetActive(false);
}

BasePanel* UIManager::LoadPanel(const std::string& name) {
  engine::GameObject* panel = ResourceMgr::Instance()->LoadUIPanel(name);
  if (!panel) {
    engine::Log::Error("load fail " + name);
    return nullptr;
  }
  BasePanel* base = panel->GetComponent<BasePanel>();
  if (!base) {
    engine::Log::Error("load fail " + name + ": the template has no panel component");
    // Nothing would ever show or hide it: left in the scene it would cover the screens.
    engine::GameObject::Destroy(*panel);
  }
  return base;
}

BasePanel* UIManager::GetPanel(PanelType panelType) {
  // An entry whose panel has been destroyed counts as missing, so the panel is loaded again and
  // the entry replaced.
  if (auto it = panelDict.find(panelType); it != panelDict.end() && it->second) return it->second.Get();
  BasePanel* base = LoadPanel(std::string(PanelTypeName(panelType)));
  if (base) panelDict[panelType] = base;
  return base;
}

void UIManager::ShowPanel(PanelType panelType) {
  BasePanel* panel = GetPanel(panelType);
  if (!panel) return;
  // Dropping dead entries first guarantees that back() below is a live panel.
  std::erase_if(panelStack, [](const engine::Ref<BasePanel>& p) { return !p; });
  if (!panelStack.empty() && panel->layerType != PanelLayerType::PopPanel) panelStack.back()->Hide();
  panelStack.emplace_back(panel);
  // The current type changes before Show, so code run by Show already sees the new panel as
  // current.
  curUIPanelType = panel->selfPanelType;
  panel->Show();
}

void UIManager::HidePanel() {
  std::erase_if(panelStack, [](const engine::Ref<BasePanel>& p) { return !p; });
  // The bottom panel can't be closed, which keeps one screen up.
  if (panelStack.size() < 2) return;
  BasePanel* top = panelStack.back().Get();
  panelStack.pop_back();
  top->Hide();
  BasePanel* uncovered = panelStack.back().Get();
  // Show is called even if the panel stayed visible beneath a PopPanel, so a panel's Show must
  // cope with being repeated. The current type is updated only after it returns.
  uncovered->Show();
  curUIPanelType = uncovered->selfPanelType;
}

void UIManager::LoadingFinish() {
  if (LoadingPanel* loading = loadingPanel.Get()) loading->gameObject().SetActive(false);
  // This first push makes the main panel the bottom of the stack.
  ShowPanel(PanelType::MainPanel);
  CollectInfoEvent::SendEvent(CollectEventType::LoadingEnd);
  AudioManager::Instance()->PlayMusic(MusicName::Music);
}

void UIManager::OnApplicationPause(bool paused) {
  // Saving happens on the way into the background, because a mobile system may end a paused app
  // without a quit call.
  if (paused) SaveProfileAndSettings();
}

void UIManager::OnApplicationQuit() { SaveProfileAndSettings(); }

void UIManager::SaveProfileAndSettings() {
  PlayerData::Instance()->SaveData();
  SettingData::Instance()->SaveData();
}
