#include "soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// One note: a sine with harmonics under an envelope that starts and ends at exactly zero.
struct Note {
  double start = 0;   // seconds
  double length = 0;  // seconds until silent
  double freq = 440;
  double freqEnd = 0;  // a downward or upward glide when set
  double amp = 1;
  double attack = 0.005;  // raised-cosine rise, seconds
  double decay = 1;       // time constant of the exponential fall, seconds
  std::vector<double> partials{1.0};
  double vibrato = 0;  // depth as a fraction of the frequency, at 5.5 Hz
};

double Envelope(const Note& n, double t) {
  const double rise = t < n.attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / n.attack) : 1.0;
  const double fadeLength = std::min(0.03, n.length / 4);
  const double left = n.length - t;
  const double fade = left < fadeLength ? 0.5 - 0.5 * std::cos(std::numbers::pi * left / fadeLength) : 1.0;
  return rise * std::exp(-t / n.decay) * fade;
}

/// Adds the note into buffer; with wrap, samples past the end continue at the start (a loop).
void Render(std::vector<double>& buffer, const Note& n, bool wrap) {
  const auto first = static_cast<size_t>(std::lround(n.start * kSampleRate));
  const auto count = static_cast<size_t>(std::lround(n.length * kSampleRate));
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = wrap ? (first + i) % buffer.size() : first + i;
    if (at >= buffer.size()) break;
    const double t = static_cast<double>(i) / kSampleRate;
    double f = n.freqEnd > 0 ? n.freq * std::pow(n.freqEnd / n.freq, t / n.length) : n.freq;
    f *= 1.0 + n.vibrato * std::sin(kTwoPi * 5.5 * t);
    double value = 0;
    for (size_t k = 0; k < n.partials.size(); ++k) {
      if (f * static_cast<double>(k + 1) < kSampleRate / 2.0) value += n.partials[k] * std::sin(phase * double(k + 1));
    }
    buffer[at] += n.amp * Envelope(n, t) * value;
    phase = std::fmod(phase + kTwoPi * f / kSampleRate, kTwoPi);
  }
}

/// Scales to the given peak (a fraction of full scale) and rounds to 16 bits.
std::vector<int16_t> ToPcm(const std::vector<double>& buffer, double peak) {
  double loudest = 0;
  for (double v : buffer) loudest = std::max(loudest, std::abs(v));
  const double gain = loudest > 0 ? peak / loudest : 0;
  std::vector<int16_t> pcm(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(buffer[i] * gain * 32767.0));
  return pcm;
}

std::vector<double> Silence(double seconds) { return std::vector<double>(std::lround(seconds * kSampleRate), 0.0); }

/// Equal-tempered pitch of a MIDI note number (69 is A4).
double Pitch(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Bright but round: a bell-like pluck.
const std::vector<double> kBell{1.0, 0.35, 0.12, 0.05};
const std::vector<double> kBrass{1.0, 0.55, 0.35, 0.2, 0.1};
const std::vector<double> kWarm{1.0, 0.25};

// A wanderer joins: a short upward "pop".
Clip Pop() {
  auto buffer = Silence(0.14);
  Render(buffer, {.length = 0.14, .freq = 480, .freqEnd = 1150, .attack = 0.003, .decay = 0.04, .partials = kWarm},
         false);
  return {"pop", ToPcm(buffer, 0.5)};
}

// A herd is taken: a low, soft thump.
Clip Thump() {
  auto buffer = Silence(0.32);
  Render(buffer,
         {.length = 0.32, .freq = 150, .freqEnd = 55, .attack = 0.004, .decay = 0.09, .partials = {1.0, 0.3, 0.1}},
         false);
  return {"thump", ToPcm(buffer, 0.6)};
}

// Buttons: a short tick.
Clip Click() {
  auto buffer = Silence(0.045);
  Render(buffer, {.length = 0.045, .freq = 1700, .attack = 0.0008, .decay = 0.008, .partials = {1.0, 0.2}}, false);
  return {"click", ToPcm(buffer, 0.35)};
}

// The match starts: a rising arpeggio C5 E5 G5 C6.
Clip Jingle() {
  auto buffer = Silence(0.75);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double length = i == 3 ? 0.45 : 0.28;
    Render(buffer, {.start = 0.09 * i, .length = length, .freq = Pitch(notes[i]), .decay = 0.14, .partials = kBell},
           false);
  }
  return {"jingle", ToPcm(buffer, 0.5)};
}

// A win: G4 C5 E5, then G5 held over a C major chord.
Clip Fanfare() {
  auto buffer = Silence(1.4);
  const int lead[] = {67, 72, 76};
  for (int i = 0; i < 3; ++i) {
    Render(
        buffer,
        {.start = 0.13 * i, .length = 0.16, .freq = Pitch(lead[i]), .attack = 0.012, .decay = 0.3, .partials = kBrass},
        false);
  }
  Render(buffer,
         {.start = 0.39,
          .length = 1.0,
          .freq = Pitch(79),
          .attack = 0.02,
          .decay = 0.6,
          .partials = kBrass,
          .vibrato = 0.004},
         false);
  for (int midi : {60, 64, 67}) {
    Render(buffer,
           {.start = 0.39,
            .length = 1.0,
            .freq = Pitch(midi),
            .amp = 0.45,
            .attack = 0.03,
            .decay = 0.5,
            .partials = kWarm},
           false);
  }
  return {"fanfare", ToPcm(buffer, 0.5)};
}

// Four calm bars in C major at 100 bpm: C, G, Am, F. Notes that ring past the end wrap to the start,
// so the file repeats without a seam.
Clip MusicLoop() {
  std::vector<double> buffer(kMusicLoopSamples, 0.0);
  const double beat = 60.0 / kMusicBpm;
  const int roots[kMusicBars] = {48, 43, 45, 41};  // C3 G2 A2 F2
  const int chords[kMusicBars][4] = {{60, 64, 67, 72}, {59, 62, 67, 71}, {57, 60, 64, 69}, {57, 60, 65, 69}};
  const int melody[kMusicBars][4] = {{76, 79, 84, 0}, {74, 79, 83, 0}, {72, 76, 81, 0}, {81, 79, 77, 76}};
  const int arpeggio[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (int bar = 0; bar < kMusicBars; ++bar) {
    const double barStart = bar * kBeatsPerBar * beat;
    for (int half = 0; half < 2; ++half) {
      Render(buffer,
             {.start = barStart + half * 2 * beat,
              .length = 2 * beat,
              .freq = Pitch(roots[bar]),
              .amp = 0.9,
              .attack = 0.01,
              .decay = 0.7,
              .partials = {1.0, 0.4, 0.1}},
             true);
    }
    for (int step = 0; step < 8; ++step) {
      Render(buffer,
             {.start = barStart + step * beat / 2,
              .length = 0.9,
              .freq = Pitch(chords[bar][arpeggio[step]]),
              .amp = 0.28,
              .attack = 0.006,
              .decay = 0.25,
              .partials = kBell},
             true);
    }
    for (int q = 0; q < 4; ++q) {
      if (melody[bar][q] == 0) continue;  // the third note of a bar is held over its last beat
      const double length = (bar < 3 && q == 2) ? 2 * beat : beat;
      Render(buffer,
             {.start = barStart + q * beat,
              .length = length + 0.3,
              .freq = Pitch(melody[bar][q]),
              .amp = 0.42,
              .attack = 0.015,
              .decay = 0.5,
              .partials = kBell,
              .vibrato = 0.003},
             true);
    }
  }
  return {"music_loop", ToPcm(buffer, 0.4)};
}

}  // namespace

std::vector<Clip> GameClips() { return {Pop(), Thump(), Click(), Jingle(), Fanfare(), MusicLoop()}; }

}  // namespace soundgen
