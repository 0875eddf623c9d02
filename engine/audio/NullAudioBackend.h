#pragma once
// The silent backend of headless runs and tests: voices play for their clip's length on the
// engine's clock, and every call is written to a journal that tests read.
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct AudioJournalEntry {
  enum class Op { Play, Volume, Stop, Pause, Resume };
  Op op;
  std::string label;    // the audio item
  float volume = 0.0f;  // final gain after a Play or Volume
  bool music = false;
  bool loop = false;
  uint64_t voice = 0;
};

class NullAudioBackend : public AudioBackend {
 public:
  int LoadClip(const std::filesystem::path& file) override;
  uint64_t Play(const PlayRequest& request) override;
  void SetVolume(uint64_t voice, float volume) override;
  void Stop(uint64_t voice) override;
  void Pause(uint64_t voice) override;
  void Resume(uint64_t voice) override;
  bool IsPlaying(uint64_t voice) const override;
  void Advance(double seconds) override;
  bool IsAudible() const override { return false; }

  /// The calls since the start or the last ClearJournal, in order; a long run keeps only the latest.
  const std::vector<AudioJournalEntry>& Journal() const { return journal_; }
  void ClearJournal() { journal_.clear(); }
  /// The final gain a playing voice has now; 0 when it does not play.
  float VolumeOf(uint64_t voice) const;

 private:
  struct Voice {
    uint64_t id;
    std::string label;
    double remaining;  // seconds; looping voices never run out
    float volume;
    bool music;
    bool loop;
    bool paused = false;
  };
  Voice* Find(uint64_t voice);
  const Voice* Find(uint64_t voice) const;
  void Record(AudioJournalEntry::Op op, const Voice& voice);

  static constexpr size_t kJournalCap = 8192;

  std::vector<double> clipSeconds_;
  std::vector<Voice> voices_;
  std::vector<AudioJournalEntry> journal_;
  uint64_t nextVoice_ = 1;
};

}  // namespace engine
