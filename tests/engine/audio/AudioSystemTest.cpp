/*
 * Plays sounds and music through an audio system whose device records its calls in a journal, then
 * checks that journal, the voice volumes and the play state. The first groups of tests go through
 * the fixture, where items such as Beep and Theme belong to categories whose volumes multiply into
 * the final one. Time passes when a test steps the fixture's world, so a clip ends by simulated
 * seconds and not by the wall clock. Three tests drive the silent backend by itself to fix its
 * rules for clip numbers, voice numbers, the single music voice and the journal's size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "AudioFixture.h"

namespace {

using Op = engine::AudioJournalEntry::Op;
using test::AudioFixture;

// Both plays must be journalled with the volume the device receives, not the one the caller
// passed. Sounds and music differ in two flags: PlayMusic sets loop and music, Play sets neither.
TEST(AudioSystem, JournalRecordsWhatPlayedAtItsFinalVolume) {
  AudioFixture f;
  const engine::AudioHandle beep = f.audio.Play("Beep", 0.5f);
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  ASSERT_EQ(f.journal().size(), 2u);
  const auto& first = f.journal()[0];
  EXPECT_EQ(first.op, Op::Play);
  EXPECT_EQ(first.label, "Beep");
  // Here 0.5 x 0.8 x 0.5 gives 0.2.
  EXPECT_FLOAT_EQ(first.volume, 0.5f * 0.8f * 0.5f) << "play volume x item volume x category volume";
  EXPECT_FALSE(first.music);
  EXPECT_FALSE(first.loop);
  EXPECT_EQ(first.voice, beep.voice);
  const auto& second = f.journal()[1];
  EXPECT_EQ(second.label, "Theme");
  // Theme's own item volume is 0.5 and its category still stands at 1, so a play at 1.0 arrives as
  // 0.5.
  EXPECT_FLOAT_EQ(second.volume, 0.5f);
  EXPECT_TRUE(second.music);
  EXPECT_TRUE(second.loop);
  EXPECT_EQ(second.voice, theme.voice);
  EXPECT_NE(beep.voice, theme.voice);
}

TEST(AudioSystem, CategoryVolumeReachesPlayingVoicesOfThatCategoryOnly) {
  AudioFixture f;
  const engine::AudioHandle beep = f.audio.Play("Beep", 1.0f);
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  // The change is pushed to voices already playing: Beep goes to 1.0 x 0.8 x 0.25 = 0.2 and gains
  // a Volume entry, while Theme, in another category, gets no call at all.
  f.audio.SetCategoryVolume("Sound", 0.25f);
  EXPECT_FLOAT_EQ(f.audio.CategoryVolume("Sound"), 0.25f);
  EXPECT_FLOAT_EQ(f.device().VolumeOf(beep.voice), 0.8f * 0.25f);
  EXPECT_FLOAT_EQ(f.device().VolumeOf(theme.voice), 0.5f);
  EXPECT_EQ(f.OpsOf("Theme"), std::vector<Op>{Op::Play});
  EXPECT_EQ(f.OpsOf("Beep"), (std::vector<Op>{Op::Play, Op::Volume}));
  EXPECT_FLOAT_EQ(f.journal().back().volume, 0.8f * 0.25f);

  // A voice started after the change must pick up the new level too. Chime's item volume is 1, so
  // what remains is the category's 0.25.
  const engine::AudioHandle later = f.audio.Play("Chime", 1.0f);
  EXPECT_FLOAT_EQ(f.device().VolumeOf(later.voice), 0.25f);
}

// The stored category volume and the applied one differ above 1: 100 is read back as 100 but
// counts as 1 when multiplied. The cap has to come before the item volume, since Beep then plays
// at 1 x 0.8 = 0.8, whereas capping the product of 80 would give 1. Below zero the stored value
// itself becomes 0.
TEST(AudioSystem, CategoryVolumesAboveOnePlayAtFullLevelAndBelowZeroAreSilent) {
  struct Case {
    float category;
    float stored;
    float gain;
  };
  for (const Case c :
       {Case{100.0f, 100.0f, 0.8f}, Case{1.0f, 1.0f, 0.8f}, Case{0.001f, 0.001f, 0.0008f}, Case{-3.0f, 0.0f, 0.0f}}) {
    AudioFixture f;
    f.audio.SetCategoryVolume("Sound", c.category);
    EXPECT_FLOAT_EQ(f.audio.CategoryVolume("Sound"), c.stored) << c.category;
    const engine::AudioHandle beep = f.audio.Play("Beep", 1.0f);
    EXPECT_FLOAT_EQ(f.device().VolumeOf(beep.voice), c.gain) << c.category;
  }
}

// Music has one channel, so starting Other stops Theme, while the Beep started between them plays
// on. Pause, resume and stop of music then act on Other and leave the sound's journal untouched.
TEST(AudioSystem, NewMusicReplacesTheOldAndPausesAndResumesOnItsChannel) {
  AudioFixture f;
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  const engine::AudioHandle beep = f.audio.Play("Beep", 1.0f);
  const engine::AudioHandle other = f.audio.PlayMusic("Other", 1.0f);
  EXPECT_FALSE(f.audio.IsPlaying(theme));
  EXPECT_TRUE(f.audio.IsPlaying(other));
  EXPECT_EQ(f.audio.Music().voice, other.voice);
  EXPECT_EQ(f.OpsOf("Theme"), (std::vector<Op>{Op::Play, Op::Stop}));

  f.audio.PauseMusic();
  f.audio.ResumeMusic();
  EXPECT_EQ(f.OpsOf("Other"), (std::vector<Op>{Op::Play, Op::Pause, Op::Resume}));
  EXPECT_EQ(f.OpsOf("Beep"), std::vector<Op>{Op::Play}) << "sounds are not on the music channel";

  f.audio.StopMusic();
  EXPECT_FALSE(f.audio.IsPlaying(other));
  // With the music stopped, the current music handle converts to false, so callers can test it
  // directly.
  EXPECT_FALSE(f.audio.Music());
  EXPECT_TRUE(f.audio.IsPlaying(beep));
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 1);
}

// Simulated time decides when a clip ends. After 0.05 s both 0.1 s beeps still play; after 0.15 s
// in total both are gone. Theme loops, so five more seconds do not end it.
TEST(AudioSystem, LoopingMusicOutlastsItsClipWhileSoundsEndWithTheirs) {
  AudioFixture f;
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  f.audio.Play("Beep", 1.0f);  // 0.1 s
  f.audio.Play("Beep", 1.0f);
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 2) << "two quick plays overlap";
  f.world.StepSeconds(0.05);
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 2);
  f.world.StepSeconds(0.1);
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 0);
  f.world.StepSeconds(5);
  EXPECT_TRUE(f.audio.IsPlaying(theme));
  EXPECT_EQ(f.audio.PlayingCount("Theme"), 1);
}

// The pause lasts 1 s, ten times the clip's length, so a voice whose clock kept running would be
// gone by the first check. After resuming, 0.2 s is enough for whatever was left of the 0.1 s.
TEST(AudioSystem, APausedSoundKeepsItsPlaceUntilResumed) {
  AudioFixture f;
  f.audio.Play("Beep", 1.0f);
  f.audio.PauseCategory("Sound");
  f.world.StepSeconds(1);
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 1) << "paused voices count as playing and do not run out";
  f.audio.ResumeCategory("Sound");
  f.world.StepSeconds(0.2);
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 0);
}

TEST(AudioSystem, StopsAndPausesReachTheirItemCategoryOrEverything) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas below capture nothing and work on the
    // system passed to them.
    void (*act)(engine::AudioSystem&);
    // Expected journal operations per item, in call order. Beep is played twice, so its list holds
    // one entry per voice, grouped by operation.
    std::vector<Op> beep, chime, theme;
  };
  const std::vector<Case> cases{
      {"item",
       [](engine::AudioSystem& a) { a.Stop("Beep"); },
       {Op::Play, Op::Play, Op::Stop, Op::Stop},
       {Op::Play},
       {Op::Play}},
      {"category",
       [](engine::AudioSystem& a) { a.StopCategory("Sound"); },
       {Op::Play, Op::Play, Op::Stop, Op::Stop},
       {Op::Play, Op::Stop},
       {Op::Play}},
      {"pause category",
       [](engine::AudioSystem& a) { a.PauseCategory("Music"); },
       {Op::Play, Op::Play},
       {Op::Play},
       {Op::Play, Op::Pause}},
      {"stop all",
       [](engine::AudioSystem& a) { a.StopAll(); },
       {Op::Play, Op::Play, Op::Stop, Op::Stop},
       {Op::Play, Op::Stop},
       {Op::Play, Op::Stop}},
      {"pause and resume all",
       [](engine::AudioSystem& a) { a.PauseAll(), a.ResumeAll(); },
       {Op::Play, Op::Play, Op::Pause, Op::Pause, Op::Resume, Op::Resume},
       {Op::Play, Op::Pause, Op::Resume},
       {Op::Play, Op::Pause, Op::Resume}},
      {"unknown names",
       [](engine::AudioSystem& a) { a.Stop("Nope"), a.StopCategory("Nope"), a.PauseCategory("Nope"); },
       {Op::Play, Op::Play},
       {Op::Play},
       {Op::Play}},
  };
  // Two Beeps and a Chime share the Sound category and Theme is in Music, so the three lists tell
  // apart an action that reaches an item, a category or everything. A fresh fixture per case keeps
  // one case's journal out of the next.
  for (const Case& c : cases) {
    AudioFixture f;
    f.audio.Play("Beep", 1.0f);
    f.audio.Play("Beep", 1.0f);
    f.audio.Play("Chime", 1.0f);
    f.audio.PlayMusic("Theme", 1.0f);
    c.act(f.audio);
    EXPECT_EQ(f.OpsOf("Beep"), c.beep) << c.name;
    EXPECT_EQ(f.OpsOf("Chime"), c.chime) << c.name;
    EXPECT_EQ(f.OpsOf("Theme"), c.theme) << c.name;
  }
}

TEST(AudioSystem, AddingACategoryAgainOrSettingItChangesItsVolumeWhicheverItIs) {
  AudioFixture f;
  for (const char* name : {"Music", "Sound"}) {  // the container's first and second
    // The name already exists, so adding it again must overwrite the volume of the existing
    // category. Setting it to 0.7 afterwards shows that reads and writes still find the same
    // entry.
    f.audio.AddCategory({name, 0.3f});
    EXPECT_FLOAT_EQ(f.audio.CategoryVolume(name), 0.3f) << name;
    f.audio.SetCategoryVolume(name, 0.7f);
    EXPECT_FLOAT_EQ(f.audio.CategoryVolume(name), 0.7f) << name;
  }
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  // Theme must still be tied to the category that was added again: 0.5 x 0.7 = 0.35.
  EXPECT_FLOAT_EQ(f.device().VolumeOf(theme.voice), 0.5f * 0.7f);
}

// Clip numbers count from 0 and -1 means a failed load, while voice numbers count from 1 and 0
// means nothing was played. A caller must therefore not test a clip number for truth as it would a
// voice.
TEST(NullAudioBackend, PlaysOnlyClipsItLoaded) {
  engine::LogCapture log;
  engine::NullAudioBackend device;
  EXPECT_EQ(device.LoadClip(test::EngineFixturesDir() / "Resources/Audio/beep.wav"), 0);
  // One past the last loaded clip and a negative number are both refused without a journal entry.
  EXPECT_EQ(device.Play({.clip = 1, .label = "Beep"}), 0u);
  EXPECT_EQ(device.Play({.clip = -1, .label = "Beep"}), 0u);
  EXPECT_EQ(device.LoadClip(test::EngineFixturesDir() / "Resources/Audio/beep.mp3"), -1);
  EXPECT_EQ(log.Count("beep.mp3 not loaded: neither .wav nor .ogg"), 1);
  EXPECT_TRUE(device.Journal().empty());
  // The refused plays used up no voice number, so the first real one is 1.
  EXPECT_EQ(device.Play({.clip = 0, .label = "Beep"}), 1u);
}

// The one-music rule holds in the backend itself, without the audio system above it. The old
// voice's Stop is journalled before the new voice's Play, so two music voices never overlap in the
// record.
TEST(NullAudioBackend, NewMusicStopsTheMusicOnTheDeviceAndSoundsPlayOn) {
  engine::NullAudioBackend device;
  ASSERT_EQ(device.LoadClip(test::EngineFixturesDir() / "Resources/Audio/beep.wav"), 0);
  const uint64_t first = device.Play({.clip = 0, .label = "Theme", .loop = true, .music = true});
  const uint64_t sound = device.Play({.clip = 0, .label = "Beep"});
  const uint64_t second = device.Play({.clip = 0, .label = "Other", .loop = true, .music = true});
  EXPECT_FALSE(device.IsPlaying(first));
  EXPECT_TRUE(device.IsPlaying(sound));
  EXPECT_TRUE(device.IsPlaying(second));
  std::vector<std::pair<Op, uint64_t>> calls;
  for (const auto& e : device.Journal()) calls.emplace_back(e.op, e.voice);
  EXPECT_EQ(calls, (std::vector<std::pair<Op, uint64_t>>{
                       {Op::Play, first}, {Op::Play, sound}, {Op::Stop, first}, {Op::Play, second}}));
}

TEST(NullAudioBackend, ALongRunKeepsTheLatestCallsInABoundedJournal) {
  engine::NullAudioBackend device;
  ASSERT_EQ(device.LoadClip(test::EngineFixturesDir() / "Resources/Audio/beep.wav"), 0);
  // Two calls per round make 40000 entries if nothing is dropped, so a size below 20000 proves
  // that old ones are discarded.
  constexpr int kPlays = 20000;
  uint64_t last = 0;
  for (int i = 0; i < kPlays; ++i) {
    last = device.Play({.clip = 0, .label = "Beep"});
    device.Stop(last);
  }
  EXPECT_LT(device.Journal().size(), static_cast<size_t>(kPlays)) << "bounded";
  // At least the last Play and Stop pair must survive the trimming, which has to drop from the
  // front.
  EXPECT_GE(device.Journal().size(), 2u);
  EXPECT_EQ(device.Journal().back().op, Op::Stop);
  EXPECT_EQ(device.Journal().back().voice, last) << "the latest call is kept";
}

// Both ways of playing return a false handle and reach no device call. The message is logged once
// per name, so the second attempt with the same name stays quiet.
TEST(AudioSystem, AnUnknownItemPlaysNothingAndSaysSoOnce) {
  AudioFixture f;
  EXPECT_FALSE(f.audio.Play("Nope", 1.0f));
  EXPECT_FALSE(f.audio.PlayMusic("Nope", 1.0f));
  EXPECT_TRUE(f.journal().empty());
  EXPECT_EQ(f.world.log().Count("no audio item \"Nope\""), 1);
}

TEST(AudioSystem, AHandleSetsItsVoicesVolumeUntilTheVoiceEnds) {
  AudioFixture f;
  const engine::AudioHandle beep = f.audio.Play("Beep", 1.0f);
  f.audio.SetVolume(beep, 0.5f);
  // The handle's volume takes the place of the play volume and is still multiplied by item and
  // category: 0.5 x 0.8 x 0.5 = 0.2.
  EXPECT_FLOAT_EQ(f.device().VolumeOf(beep.voice), 0.5f * 0.8f * 0.5f);
  // Outlasts the 0.1 s beep, so its handle is stale from here on.
  f.world.StepSeconds(0.2);
  const engine::AudioHandle chime = f.audio.Play("Chime", 1.0f);
  // A stale handle must do nothing. If it could reach a newer voice, Chime would drop from 0.5 and
  // show a Volume entry.
  f.audio.SetVolume(beep, 0.1f);
  EXPECT_FALSE(f.audio.IsPlaying(beep));
  EXPECT_FLOAT_EQ(f.device().VolumeOf(chime.voice), 0.5f);
  EXPECT_EQ(f.OpsOf("Chime"), std::vector<Op>{Op::Play});
}

}  // namespace
