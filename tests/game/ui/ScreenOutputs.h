#pragma once
// What the screens send out of the game: events to the host activity and sounds on the silent device.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/RecordingHost.h"
#include "common/TestWorld.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"

namespace ui_test {

using HostEvents = std::vector<std::pair<std::string, std::string>>;

/// A host that keeps every event; install it before the scene loads, the bridge finds it at start-up.
inline test::RecordingHost& InstallRecordingHost(test::TestWorld& world) {
  return static_cast<test::RecordingHost&>(
      world.engine().Install<engine::HostActivity>(std::make_unique<test::RecordingHost>()));
}

/// The analytics events among the host's events (banner and video requests left out), in order.
inline std::vector<std::string> AnalyticsNames(const test::RecordingHost& host) {
  std::vector<std::string> names;
  for (const auto& [name, param] : host.events) {
    if (name != "Advertisement") names.push_back(name);
  }
  return names;
}

/// How many times the audio item started playing since the journal was last cleared.
inline int PlaysOf(test::TestWorld& world, const std::string& label) {
  const auto& device = dynamic_cast<engine::NullAudioBackend&>(world.engine().Get<engine::AudioSystem>().Backend());
  int plays = 0;
  for (const auto& entry : device.Journal()) {
    if (entry.op == engine::AudioJournalEntry::Op::Play && entry.label == label) ++plays;
  }
  return plays;
}

}  // namespace ui_test
