/*
 * Checks the committed sound clips in two ways: byte for byte against a fresh run of the
 * generator, and by decoding them with SDL to measure format, length, loudness and edges. The
 * measuring tests read through one loader, which reports a bad file and returns no samples, so
 * they assert on the sample count before they touch the data.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "soundgen/Synth.h"
#include "soundgen/WavFile.h"

namespace {

std::filesystem::path AudioDir() { return test::GameAssetsDir() / "Resources" / "Audio"; }

struct Pcm {
  SDL_AudioSpec format{};
  std::vector<int16_t> samples;
};

Pcm ReadCommitted(const std::string& name) {
  Pcm pcm;
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  const std::string file = (AudioDir() / (name + ".wav")).string();
  if (!SDL_LoadWAV(file.c_str(), &pcm.format, &data, &bytes)) {
    ADD_FAILURE() << file << ": " << SDL_GetError();
    return pcm;
  }
  // Takes the data as 16-bit samples, two bytes each: 44100 bytes become 22050 samples. The format
  // is only stored here; the tests check it.
  pcm.samples.resize(bytes / 2);
  std::copy_n(reinterpret_cast<const int16_t*>(data), pcm.samples.size(), pcm.samples.data());
  SDL_FreeWAV(data);
  return pcm;
}

// Needs at least two samples, or there is no step to pick. With an even number of steps it takes
// the upper middle one: 1, 2, 5, 9 gives 5.
int MedianStep(const std::vector<int16_t>& s) {
  std::vector<int> steps;
  for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  return steps[steps.size() / 2];
}

TEST(SoundClips, CommittedClipsAreWhatTheGeneratorMakes) {
  test::TempDir out;
  for (const soundgen::Clip& clip : soundgen::GameClips()) {
    const auto file = out.path() / (clip.name + ".wav");
    ASSERT_TRUE(soundgen::WriteWav(file, clip.samples, soundgen::kSampleRate));
    EXPECT_EQ(test::ReadRaw(file), test::ReadRaw(AudioDir() / (clip.name + ".wav"))) << clip.name;
  }
}

TEST(SoundClips, ShortSoundsAreSoftMonoAndStartAndEndInSilence) {
  for (const char* name : {"pop", "thump", "click", "jingle", "fanfare"}) {
    const Pcm pcm = ReadCommitted(name);
    ASSERT_FALSE(pcm.samples.empty()) << name;
    EXPECT_EQ(pcm.format.freq, 22050) << name;
    EXPECT_EQ(pcm.format.channels, 1) << name;
    EXPECT_EQ(pcm.format.format, AUDIO_S16LSB) << name;
    // 22050 * 3 / 2 allows 33075 samples.
    EXPECT_LE(pcm.samples.size(), 22050u * 3 / 2) << name << " lasts at most 1.5 s";
    EXPECT_EQ(pcm.samples.front(), 0) << name;
    EXPECT_EQ(pcm.samples.back(), 0) << name;
    const auto [lo, hi] = std::minmax_element(pcm.samples.begin(), pcm.samples.end());
    // The limit works out at 22936. Both ends of the wave count, so a deep trough fails just as a
    // high peak does.
    EXPECT_LE(std::max(-int{*lo}, int{*hi}), 32767 * 7 / 10) << name << " stays below -3 dBFS";
  }
}

TEST(SoundClips, MusicLoopIsSixteenBeatsAt100BpmAndMeetsItselfWithoutAJump) {
  const Pcm pcm = ReadCommitted("music_loop");
  // A beat at 100 BPM lasts 0.6 s, so 16 beats take 9.6 s or 211680 samples. Being fatal, this
  // also keeps an empty clip away from front, back and the median.
  ASSERT_EQ(pcm.samples.size(), 16u * 22050 * 60 / 100);
  EXPECT_EQ(pcm.format.channels, 1);
  const int seam = std::abs(pcm.samples.front() - pcm.samples.back());
  EXPECT_LE(seam, MedianStep(pcm.samples)) << "the step from the last sample to the first is an ordinary one";
}

}  // namespace
