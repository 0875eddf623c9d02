/*
 * Drives the audio facade against a backend that plays nothing but records each operation in a
 * journal. A call on AudioManager passes through the engine's audio system to that backend, and
 * the tests read back the order of operations and the resulting volumes, or ask how many instances
 * of an item still play. The expected volumes are products of the item's own volume, the volume
 * given at play and the category's volume. The last two tests replace or leave out the container
 * template that the facade is built from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/EngineFixtures.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "data/SettingData.h"
#include "engine/assets/FolderSource.h"
#include "engine/assets/Resources.h"
#include "engine/audio/NullAudioBackend.h"
#include "services/AudioManager.h"

namespace {

using Op = engine::AudioJournalEntry::Op;

// Item volumes of the game's container (assets/Resources/Audio/AudioContainer.json).
constexpr float kGetVolume = 0.7f;
constexpr float kMusicVolume = 0.6f;

engine::NullAudioBackend& DeviceOf(test::TestWorld& world) {
  // The cast is to a reference, so a world with another kind of backend throws std::bad_cast here
  // instead of handing on a null pointer.
  return dynamic_cast<engine::NullAudioBackend&>(world.engine().Get<engine::AudioSystem>().Backend());
}

class AudioManagerTest : public testing::Test {
 protected:
  AudioManager& audio() { return *AudioManager::Instance(); }
  engine::NullAudioBackend& device() { return DeviceOf(world); }
  std::vector<Op> OpsOf(const std::string& label) {
    std::vector<Op> ops;
    for (const auto& e : device().Journal()) {
      if (e.label == label) ops.push_back(e.op);
    }
    return ops;
  }
  float LastVolumeOf(const std::string& label) {
    // Minus one remains when the label has no Play or Volume entry, which keeps a sound that never
    // played apart from one at volume zero.
    float volume = -1.0f;
    for (const auto& e : device().Journal()) {
      // A Play entry carries the starting volume and a Volume entry a later change, so the last of
      // either is the current level.
      if (e.label == label && (e.op == Op::Play || e.op == Op::Volume)) volume = e.volume;
    }
    return volume;
  }
  test::TestWorld world;
};

TEST_F(AudioManagerTest, InstanceBuildsOnePersistentContainerAndTheFacadeOnIt) {
  AudioManager* first = AudioManager::Instance();
  first->Init();
  EXPECT_EQ(AudioManager::Instance(), first);
  engine::GameObject* container = AudioManager::AudioPool().Get();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->name, "AudioContainer");
  EXPECT_TRUE(container->IsPersistent());
  EXPECT_TRUE(container->ActiveSelf());
  EXPECT_EQ(container->GetComponent<AudioManager>(), first);
  EXPECT_EQ(world.engine().FindObjectsOfType<AudioManager>().size(), 1u);
  EXPECT_TRUE(world.log().Lines().empty());
}

TEST_F(AudioManagerTest, EverySoundAndTheMusicPlayTheirNamedItem) {
  for (SoundName name : {SoundName::Click, SoundName::Click2, SoundName::Get, SoundName::GameStart, SoundName::GameOver,
                         SoundName::GameWin}) {
    audio().PlaySound(name);
    const std::string text(SoundNameText(name));
    EXPECT_EQ(OpsOf(text), std::vector<Op>{Op::Play}) << text;
  }
  audio().PlayMusic(MusicName::Music);
  ASSERT_EQ(OpsOf("Music"), std::vector<Op>{Op::Play});
  EXPECT_TRUE(device().Journal().back().music);
  EXPECT_TRUE(device().Journal().back().loop);
  // Six sounds and one piece of music make seven entries, so nothing was started twice or under
  // another label.
  EXPECT_EQ(device().Journal().size(), 7u);
  EXPECT_TRUE(world.log().Lines().empty());
}

TEST_F(AudioManagerTest, PlaysAtTheSettingsVolumesTimesTheCategory) {
  SettingData::Instance()->settingData.soundVol = 0.5f;
  SettingData::Instance()->settingData.musicVol = 0.25f;
  audio().SetSoundVolume(0.5f);
  audio().PlaySound(SoundName::Get);
  audio().PlayMusic(MusicName::Music);
  // The settings volume, the item volume and the category multiply: 0.5 * 0.7 * 0.5 = 0.175. The
  // music category is still at 1, so the music comes to 0.25 * 0.6 = 0.15.
  EXPECT_FLOAT_EQ(LastVolumeOf("Get"), 0.5f * kGetVolume * 0.5f);
  EXPECT_FLOAT_EQ(LastVolumeOf("Music"), 0.25f * kMusicVolume);
  // The volume passed here takes the place of the 0.5 from the settings, so the result is 0.7 *
  // 0.5 = 0.35.
  audio().PlaySound("Get", 1.0f, 3.0f);
  EXPECT_FLOAT_EQ(device().Journal().back().volume, kGetVolume * 0.5f) << "the delay is dropped, the volume kept";
}

TEST_F(AudioManagerTest, TwoQuickGetsOverlapUnlessTheIdIsListedAsOnceAtATime) {
  audio().PlaySound(SoundName::Get);
  audio().PlaySound(SoundName::Get);
  EXPECT_EQ(audio().GetPlayingAudioNumber("Get"), 2);
  // The list holds item ids, and an id in it is not started again while an instance is still
  // playing.
  AudioManager::audioOnceSameTime().push_back("GameWin");
  audio().PlaySound(SoundName::GameWin);
  audio().PlaySound(SoundName::GameWin);
  EXPECT_EQ(audio().GetPlayingAudioNumber("GameWin"), 1);
  // The step of 0.2 s is longer than the 0.14 s of the sound, so both instances have ended by
  // themselves.
  world.StepSeconds(0.2);
  EXPECT_EQ(audio().GetPlayingAudioNumber("Get"), 0) << "the pop lasts 0.14 s";
}

TEST_F(AudioManagerTest, MusicVolumeReachesThePlayingMusicAtOnceSoundVolumeThroughTheCategory) {
  audio().PlayMusic(MusicName::Music);
  audio().PlaySound(SoundName::GameWin);
  audio().SetMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(audio().MusicVolume(), 0.5f);
  // The category and the music's own volume both take the value.
  EXPECT_FLOAT_EQ(LastVolumeOf("Music"), 0.5f * 0.5f * kMusicVolume);
  // The sound has no Volume entry, which shows that the change stayed within the music category.
  EXPECT_EQ(OpsOf("GameWin"), std::vector<Op>{Op::Play});

  audio().SetSoundVolume(0.2f);
  EXPECT_FLOAT_EQ(audio().SoundVolume(), 0.2f);
  EXPECT_FLOAT_EQ(LastVolumeOf("GameWin"), 0.2f);
  // Both Volume entries come from SetMusicVolume, one for the category and one for the music
  // itself; the sound change adds none.
  EXPECT_EQ(OpsOf("Music"), (std::vector<Op>{Op::Play, Op::Volume, Op::Volume}));
}

TEST(AudioManager, SwitchesSetTheCategoriesToFullOrAlmostSilent) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*act)(AudioManager&);
    float music, sound;
  };
  const std::vector<Case> cases{
      {"SetMusic(false)", [](AudioManager& a) { a.SetMusic(false); }, 0.001f, 1.0f},
      {"SetSound(false)", [](AudioManager& a) { a.SetSound(false); }, 1.0f, 0.001f},
      {"CloseVolume", [](AudioManager& a) { a.CloseVolume(); }, 0.001f, 0.001f},
      {"CloseVolume then OpenVolume", [](AudioManager& a) { a.CloseVolume(), a.OpenVolume(); }, 100.0f, 100.0f},
      {"SetMusic(true)", [](AudioManager& a) { a.SetMusic(true); }, 100.0f, 1.0f},
  };
  // Each case gets a new world, so both categories start at 1 and no switch carries over into the
  // next case.
  for (const Case& c : cases) {
    test::TestWorld world;
    AudioManager& a = *AudioManager::Instance();
    a.PlayMusic(MusicName::Music);
    c.act(a);
    EXPECT_FLOAT_EQ(a.MusicVolume(), c.music) << c.name;
    EXPECT_FLOAT_EQ(a.SoundVolume(), c.sound) << c.name;
    const auto& journal = DeviceOf(world).Journal();
    // The category keeps the raw 100, but the level sent to the device is capped at 1, giving 0.6.
    // Switched off, the music plays at 0.001 * 0.6: the switch moves the category alone, unlike
    // SetMusicVolume, which would apply the factor twice. The last entry belongs to the music
    // because nothing else was played.
    EXPECT_FLOAT_EQ(journal.back().volume, std::min(c.music, 1.0f) * kMusicVolume) << c.name << ": 100 is full level";
  }
}

TEST_F(AudioManagerTest, MusicIsReplacedPausedAndResumedAndSoundsPauseApart) {
  audio().PlayMusic(MusicName::Music);
  // The handle is saved because the next PlayMusic replaces it, and the check needs the old one to
  // see that the first music was stopped.
  const engine::AudioHandle first = audio().musicHandle;
  audio().PlayMusic("Music", 1.0f);
  EXPECT_FALSE(world.engine().Get<engine::AudioSystem>().IsPlaying(first));
  EXPECT_EQ(audio().GetPlayingAudioNumber("Music"), 1);
  audio().PlaySound(SoundName::GameWin);

  audio().PauseMusic();
  audio().UnPauseMusic();
  audio().PauseSound();
  // The Stop between the two Play entries shows that the old music ends before the new one starts,
  // and no second Pause appears because PauseSound leaves music alone.
  EXPECT_EQ(OpsOf("Music"), (std::vector<Op>{Op::Play, Op::Stop, Op::Play, Op::Pause, Op::Resume}));
  EXPECT_EQ(OpsOf("GameWin"), (std::vector<Op>{Op::Play, Op::Pause}));
  audio().UnPauseSound();
  audio().PauseAll();
  audio().UnPauseAll();
  EXPECT_EQ(OpsOf("GameWin"), (std::vector<Op>{Op::Play, Op::Pause, Op::Resume, Op::Pause, Op::Resume}));

  audio().StopMusic();
  EXPECT_EQ(audio().GetPlayingAudioNumber("Music"), 0);
  EXPECT_EQ(audio().GetPlayingAudioNumber("GameWin"), 1);
  audio().StopAll();
  EXPECT_EQ(audio().GetPlayingAudioNumber("GameWin"), 0);
}

TEST_F(AudioManagerTest, StopSoundEndsEveryInstanceOfOneId) {
  audio().PlaySound(SoundName::Get);
  audio().PlaySound(SoundName::Get);
  audio().PlaySound(SoundName::GameWin);
  audio().PlayMusic(MusicName::Music);
  audio().StopSound(SoundName::Get);
  EXPECT_EQ(audio().GetPlayingAudioNumber("Get"), 0);
  EXPECT_EQ(audio().GetPlayingAudioNumber("GameWin"), 1);
  audio().StopSound("GameWin");
  EXPECT_EQ(audio().GetPlayingAudioNumber("GameWin"), 0);
  EXPECT_EQ(audio().GetPlayingAudioNumber("Music"), 1);

  audio().PlaySound(SoundName::GameOver);
  // An empty or unknown name stops nothing and logs nothing, so GameOver is still playing
  // afterwards.
  audio().StopSoundByName("");
  audio().StopSoundByName("NoSuchSound");
  EXPECT_EQ(audio().GetPlayingAudioNumber("GameOver"), 1);
  audio().StopSoundByName("GameOver");
  EXPECT_EQ(audio().GetPlayingAudioNumber("GameOver"), 0);
  EXPECT_TRUE(world.log().Lines().empty());
}

TEST(AudioManager, AContainerTemplateSavedInactiveIsActivatedAndPlays) {
  test::TestWorld world;
  const std::filesystem::path front = world.dataDir() / "front";
  std::filesystem::create_directories(front / "Audio");
  std::string container = test::ReadRaw(test::GameAssetsDir() / "Resources/Audio/AudioContainer.json");
  const size_t brace = container.find('{');
  ASSERT_NE(brace, std::string::npos);
  // The new member goes right behind the opening brace and brings its own comma, so the members
  // that follow still form valid JSON.
  container.insert(brace + 1, R"("active": false, )");
  test::WriteRaw(front / "Audio/AudioContainer.json", container);
  // A source placed in front hides the game's own container file. This has to happen before the
  // first Instance call, which builds the container from the template.
  world.engine().Get<engine::Resources>().AddSourceInFront(std::make_unique<engine::FolderSource>(front, "Front/"));
  AudioManager& a = *AudioManager::Instance();
  EXPECT_TRUE(AudioManager::AudioPool()->ActiveSelf());
  a.PlaySound(SoundName::Get);
  EXPECT_EQ(a.GetPlayingAudioNumber("Get"), 1);
  EXPECT_TRUE(world.log().Lines().empty());
}

TEST(AudioManager, WithoutItsContainerTemplateTheFacadeStandsAndPlaysNothing) {
  // The world is pointed at the engine's fixtures instead of the game's assets, so the container
  // template cannot be found.
  test::TestWorld bare(test::TestWorldOptions{1, test::EngineFixturesDir()});
  AudioManager* a = AudioManager::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(bare.log().Count("Resources/Audio/AudioContainer.json: missing"), 1);
  EXPECT_EQ(AudioManager::AudioPool().Get()->name, "AudioContainer");
  a->PlaySound(SoundName::Get);
  a->PlaySound(SoundName::Get);
  EXPECT_EQ(a->GetPlayingAudioNumber("Get"), 0);
  // Two attempts leave a single line, so a missing item is reported once and not at every play.
  EXPECT_EQ(bare.log().Count("no audio item \"Get\""), 1);
}

}  // namespace
