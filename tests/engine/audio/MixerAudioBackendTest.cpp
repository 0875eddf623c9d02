#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioFixture.h"
#include "engine/audio/NullAudioBackend.h"

namespace {

using test::AudioFixture;

// SDL picks its audio driver from this variable when the audio subsystem starts.
struct AudioDriver {
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(MixerAudioBackend, WithoutADeviceTheGameStaysSilentAfterOneLine) {
  AudioDriver driver("no_such_audio_driver");
  AudioFixture f;
  f.audio.Play("Beep", 1.0f);
  EXPECT_FALSE(f.audio.OpenDevice());
  EXPECT_EQ(f.world.log().Count("no sound device"), 1);
  EXPECT_EQ(f.world.log().Lines().size(), 1u);
  ASSERT_NE(dynamic_cast<engine::NullAudioBackend*>(&f.audio.Backend()), nullptr);
  EXPECT_EQ(f.audio.PlayingCount("Beep"), 1) << "what played goes on silently";
  EXPECT_TRUE(f.audio.Play("Chime", 1.0f));
}

TEST(MixerAudioBackend, PlaysPausesAndStopsVoicesOnARealMixer) {
  AudioDriver driver("dummy");  // SDL's device that consumes samples without a sound card
  AudioFixture f;
  ASSERT_TRUE(f.audio.OpenDevice()) << f.world.log().Lines().back().text;
  ASSERT_TRUE(f.audio.Backend().IsAudible());

  const engine::AudioHandle beep = f.audio.Play("Beep", 1.0f);
  const engine::AudioHandle theme = f.audio.PlayMusic("Theme", 1.0f);
  ASSERT_TRUE(theme && beep) << "clips were loaded again on the new device";
  EXPECT_TRUE(f.audio.IsPlaying(beep)) << "a sound never sits on the music channel";
  EXPECT_TRUE(f.audio.IsPlaying(theme));
  f.audio.PauseMusic();
  EXPECT_TRUE(f.audio.IsPlaying(theme)) << "paused music still holds its channel";
  const engine::AudioHandle other = f.audio.PlayMusic("Other", 1.0f);
  EXPECT_FALSE(f.audio.IsPlaying(theme));
  EXPECT_TRUE(f.audio.IsPlaying(other));

  // The 0.1 s beep ends on its own as the device plays it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (f.audio.IsPlaying(beep) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(f.audio.IsPlaying(beep));
  EXPECT_TRUE(f.audio.IsPlaying(other)) << "music loops";
  f.audio.StopAll();
  EXPECT_FALSE(f.audio.IsPlaying(other));
  EXPECT_EQ(f.world.log().CountAt(engine::LogLevel::Error), 0);
}

}  // namespace
