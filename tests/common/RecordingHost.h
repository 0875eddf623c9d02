#pragma once
// A host activity for tests: keeps every event it is sent, or refuses them all.
#include <string>
#include <utility>
#include <vector>

#include "engine/host/HostActivity.h"

namespace test {

class RecordingHost final : public engine::HostActivity {
 public:
  std::vector<std::pair<std::string, std::string>> events;
  bool refuse = false;

  bool SendEvent(const std::string& eventName, const std::string& eventParam, std::string& error) override {
    if (refuse) {
      error = "host has no method SendEvent";
      return false;
    }
    events.emplace_back(eventName, eventParam);
    return true;
  }
};

}  // namespace test
