#pragma once
// The game's short sounds and its music loop, made from sine partials with smooth envelopes.
// Mono, 22050 Hz, 16-bit; the same samples on every run.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 22050;
constexpr int kMusicBpm = 100;
constexpr int kMusicBars = 4;
constexpr int kBeatsPerBar = 4;
/// 0.6 s per beat is a whole number of samples, so the loop is exactly 16 beats long.
constexpr int kSamplesPerBeat = kSampleRate * 60 / kMusicBpm;
constexpr int kMusicLoopSamples = kSamplesPerBeat * kBeatsPerBar * kMusicBars;

struct Clip {
  std::string name;  // file name without extension
  std::vector<int16_t> samples;
};

/// Every clip the game plays: pop, thump, click, jingle, fanfare and music_loop.
std::vector<Clip> GameClips();

}  // namespace soundgen
