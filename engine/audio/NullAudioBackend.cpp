/*
 * Plays sounds as countdowns: each voice holds the seconds it has left, and Advance uses them up.
 * A clip is nothing but its length, stored under the index that LoadClip returns and Play takes.
 * Play hands out a voice id that the other methods look up with Find; an id whose voice has ended
 * is ignored, so callers may keep old ones. Changes go through Record to the journal, but a voice
 * that runs out in Advance leaves no entry.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

#include "engine/audio/ClipLength.h"
#include "engine/log/Log.h"

namespace engine {

int NullAudioBackend::LoadClip(const std::filesystem::path& file) {
  std::string error;
  const auto seconds = detail::ClipSeconds(file, error);
  if (!seconds) {
    Log::Error("audio clip " + file.string() + " not loaded: " + error);
    return -1;
  }
  clipSeconds_.push_back(*seconds);
  return static_cast<int>(clipSeconds_.size()) - 1;
}

uint64_t NullAudioBackend::Play(const PlayRequest& request) {
  // Voice ids start at 1, so 0 tells the caller that nothing was started.
  if (request.clip < 0 || request.clip >= static_cast<int>(clipSeconds_.size())) return 0;
  if (request.music) {
    // One music voice plays at a time; its Stop is recorded before the erase, while its label and
    // volume still exist.
    for (const Voice& v : voices_) {
      if (v.music) Record(AudioJournalEntry::Op::Stop, v);
    }
    std::erase_if(voices_, [](const Voice& v) { return v.music; });
  }
  voices_.push_back({nextVoice_++, std::string(request.label), clipSeconds_[request.clip], request.volume,
                     request.music, request.loop});
  Record(AudioJournalEntry::Op::Play, voices_.back());
  return voices_.back().id;
}

void NullAudioBackend::SetVolume(uint64_t voice, float volume) {
  Voice* v = Find(voice);
  if (!v) return;
  v->volume = volume;
  Record(AudioJournalEntry::Op::Volume, *v);
}

void NullAudioBackend::Stop(uint64_t voice) {
  const Voice* v = Find(voice);
  if (!v) return;
  Record(AudioJournalEntry::Op::Stop, *v);
  std::erase_if(voices_, [voice](const Voice& each) { return each.id == voice; });
}

void NullAudioBackend::Pause(uint64_t voice) {
  Voice* v = Find(voice);
  if (!v || v->paused) return;
  v->paused = true;
  Record(AudioJournalEntry::Op::Pause, *v);
}

void NullAudioBackend::Resume(uint64_t voice) {
  Voice* v = Find(voice);
  if (!v || !v->paused) return;
  v->paused = false;
  Record(AudioJournalEntry::Op::Resume, *v);
}

bool NullAudioBackend::IsPlaying(uint64_t voice) const { return Find(voice) != nullptr; }

void NullAudioBackend::Advance(double seconds) {
  for (Voice& v : voices_) {
    // A voice with 1.5 seconds left has 0.5 after Advance(1.0) and is removed by a further
    // Advance(0.5); a paused one keeps its time.
    if (!v.paused && !v.loop) v.remaining -= seconds;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.remaining <= 0.0; });
}

float NullAudioBackend::VolumeOf(uint64_t voice) const {
  const Voice* v = Find(voice);
  return v ? v->volume : 0.0f;
}

NullAudioBackend::Voice* NullAudioBackend::Find(uint64_t voice) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  return it == voices_.end() ? nullptr : &*it;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(uint64_t voice) const {
  return const_cast<NullAudioBackend*>(this)->Find(voice);
}

// At 8192 entries the oldest 4096 go, and the new one becomes number 4097.
void NullAudioBackend::Record(AudioJournalEntry::Op op, const Voice& voice) {
  // A headless soak plays for hours; the journal keeps the recent half rather than growing for ever.
  if (journal_.size() >= kJournalCap) journal_.erase(journal_.begin(), journal_.begin() + kJournalCap / 2);
  journal_.push_back({op, voice.label, voice.volume, voice.music, voice.loop, voice.id});
}

}  // namespace engine
