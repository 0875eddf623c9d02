/*
 * Opens SDL_mixer devices through the audio system and checks voices, music, volumes, clip loading
 * and clean shutdown on them, as well as the fall back to silence when no device opens. A test
 * chooses SDL's driver through the environment before it opens the device, since SDL reads the
 * variable at that moment. The driver guard is declared ahead of the fixture and so is destroyed
 * after it. The mixer plays in real time, so these tests sleep and poll where the silent backend's
 * tests step a world.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "AudioFixture.h"
#include "engine/audio/NullAudioBackend.h"

namespace {

using test::AudioFixture;

// SDL picks its audio driver from this variable when the audio subsystem starts.
struct AudioDriver {
  // The last argument lets the test's choice replace a value already set in the environment.
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

// Beep starts on the silent backend before the open is tried. The failed open must leave that
// voice playing, log a single line and keep accepting new plays.
TEST(MixerAudioBackend, WithoutADeviceTheGameStaysSilentAfterOneLine) {
  AudioDriver driver("no_such_audio_driver");
  AudioFixture f;
  f.audio.Play("Beep", 1.0f);
  EXPECT_FALSE(f.audio.OpenDevice());
  EXPECT_EQ(f.world.log().Count("no sound device"), 1);
  EXPECT_EQ(f.world.log().Lines().size(), 1u);
  // The cast by pointer gives null for another backend type, so this shows that the silent one is
  // in use.
  ASSERT_NE(dynamic_cast<engine::NullAudioBackend*>(&f.audio.Backend()), nullptr);
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 1) << "what played goes on silently";
  EXPECT_TRUE(f.audio.Play("Chime", 1.0f));
}

TEST(MixerAudioBackend, PlaysPausesAndStopsVoicesOnARealMixer) {
  AudioDriver driver("dummy");  // SDL's device that consumes samples without a sound card
  AudioFixture f;
  // The text after the macro is evaluated only on failure, when it shows the last logged line as
  // the likely cause.
  ASSERT_TRUE(f.audio.OpenDevice()) << f.world.log().Lines().back().text;
  ASSERT_TRUE(f.audio.Backend().IsAudible());

  const engine::AudioHandle beep = f.audio.Play("Beep", 1.0f);
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  ASSERT_TRUE(theme && beep) << "clips were loaded again on the new device";
  EXPECT_TRUE(f.audio.IsPlaying(beep)) << "a sound never sits on the music channel";
  EXPECT_TRUE(f.audio.IsPlaying(theme));
  f.audio.PauseMusic();
  EXPECT_TRUE(f.audio.IsPlaying(theme)) << "paused music still holds its channel";
  // Paused music still occupies the channel, so new music has to push it out just as it would
  // music that is playing.
  const engine::AudioHandle other = f.audio.PlayMusic("Other", 1.0f);
  EXPECT_FALSE(f.audio.IsPlaying(theme));
  EXPECT_TRUE(f.audio.IsPlaying(other));

  // The 0.1 s beep ends on its own as the device plays it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The deadline keeps a voice that never ends from hanging the test run.
  while (f.audio.IsPlaying(beep) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(f.audio.IsPlaying(beep));
  EXPECT_TRUE(f.audio.IsPlaying(other)) << "music loops";
  f.audio.StopAll();
  EXPECT_FALSE(f.audio.IsPlaying(other));
  EXPECT_EQ(f.world.log().CountAt(engine::LogLevel::Error), 0);
}

/// Waits up to five seconds of the device's playing for the voice to end.
bool EndsWithin5s(engine::AudioBackend& device, uint64_t voice) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (device.IsPlaying(voice) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Asks the device again instead of judging by the deadline, so a voice that ended during the
  // last sleep still counts as ended.
  return !device.IsPlaying(voice);
}

TEST(MixerAudioBackend, TheMusicChannelTakesVolumeChangesAndResumesAfterAPause) {
  AudioDriver driver("dummy");
  AudioFixture f;
  ASSERT_TRUE(f.audio.OpenDevice()) << f.world.log().Lines().back().text;
  engine::AudioBackend& device = f.audio.Backend();
  // Played straight on the backend and without loop, so this music can reach an end.
  const uint64_t music = device.Play({.clip = 0, .label = "Beep", .volume = 1.0f, .music = true});  // 0.1 s, once
  ASSERT_NE(music, 0u);
  device.SetVolume(music, 0.5f);
  // Passing -1 reads the channel's volume without changing it. The mixer's scale runs to 128, so
  // 0.5 must arrive as 64 on channel 0.
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2) << "the music channel's level";
  device.Pause(music);
  // Three times the clip's length, so music that ran on through the pause would have ended by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(device.IsPlaying(music)) << "paused, it does not run out";
  device.Resume(music);
  EXPECT_TRUE(EndsWithin5s(device, music)) << "resumed, it plays to its end";
}

TEST(MixerAudioBackend, AClipItNeverLoadedPlaysNothing) {
  AudioDriver driver("dummy");
  AudioFixture f;
  ASSERT_TRUE(f.audio.OpenDevice()) << f.world.log().Lines().back().text;
  // Covers a negative number, the first one past the end and one far beyond it.
  for (const int clip : {-1, 4, 99}) {  // the container loads four clips, 0 to 3
    EXPECT_EQ(f.audio.Backend().Play({.clip = clip, .label = "Beep"}), 0u) << clip;
  }
}

TEST(MixerAudioBackend, AClipTheMixerCannotReadGivesItsOwnLine) {
  AudioDriver driver("dummy");
  AudioFixture f("Audio/NotAClip");
  ASSERT_EQ(f.world.log().Count("NotAClip.wav not loaded"), 1) << "the silent device's";
  // One unreadable clip must not make the whole device fail to open. Opening loads the clips
  // again, which is why the same message is counted a second time.
  ASSERT_TRUE(f.audio.OpenDevice());
  EXPECT_EQ(f.world.log().Count("NotAClip.wav not loaded"), 2) << "and the mixer's";
  EXPECT_FALSE(f.audio.Play("Garbled", 1.0f));
}

TEST(MixerAudioBackend, ClosingTheDeviceGivesTheAudioSubsystemBack) {
  AudioDriver driver("dummy");
  // The later zero proves something only if the subsystem is down at the start, so a test before
  // this one in the same process must have released it too.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing else holds it";
  {
    // The inner scope destroys the fixture, and the device with it, before the final checks.
    AudioFixture f;
    ASSERT_TRUE(f.audio.OpenDevice());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  // Called with no flags, Mix_Init loads nothing and returns the decoders that are currently
  // loaded.
  EXPECT_EQ(Mix_Init(0), 0) << "no decoder stays loaded";
}

}  // namespace
