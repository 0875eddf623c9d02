#pragma once
// A component that writes "<frame> <id>:<hook>" for every hook the engine calls, with optional actions
// per hook, so lifecycle tests read as a journal of calls.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace test {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Recorder(Journal& journal, std::string id) : journal_(journal), id_(std::move(id)) {}

  std::function<void(Recorder&)> onAwake;
  std::function<void(Recorder&)> onEnable;
  std::function<void(Recorder&)> onStart;
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onLateUpdate;

  void Note(const std::string& what) {
    journal_.push_back(std::to_string(gameObject().engine().time().FrameCount()) + " " + id_ + ":" + what);
  }
  void Awake() override { NoteAndRun("Awake", onAwake); }
  void OnEnable() override { NoteAndRun("OnEnable", onEnable); }
  void Start() override { NoteAndRun("Start", onStart); }
  void Update() override { NoteAndRun("Update", onUpdate); }
  void LateUpdate() override { NoteAndRun("LateUpdate", onLateUpdate); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void NoteAndRun(const std::string& hook, const std::function<void(Recorder&)>& action) {
    Note(hook);
    if (action) action(*this);
  }

  Journal& journal_;
  std::string id_;
};

}  // namespace test
