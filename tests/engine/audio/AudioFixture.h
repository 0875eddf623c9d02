#pragma once
// The engine fixtures' audio container (tests/fixtures/engine/Resources/Audio/Container.json) built
// in a headless world, whose audio plays on the journal-keeping silent backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/EngineFixtures.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"

namespace test {

struct AudioFixture {
  FixtureWorld world;
  engine::AudioSystem& audio = world.engine().Get<engine::AudioSystem>();

  explicit AudioFixture(const std::string& container = "Audio/Container") {
    EXPECT_NE(world.Build(container), nullptr);
  }
  engine::NullAudioBackend& device() { return dynamic_cast<engine::NullAudioBackend&>(audio.Backend()); }
  const std::vector<engine::AudioJournalEntry>& journal() { return device().Journal(); }
  /// The ops the journal holds for the item, in order.
  std::vector<engine::AudioJournalEntry::Op> OpsOf(const std::string& label) {
    std::vector<engine::AudioJournalEntry::Op> ops;
    for (const auto& e : journal()) {
      if (e.label == label) ops.push_back(e.op);
    }
    return ops;
  }
};

}  // namespace test
