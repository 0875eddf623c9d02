#pragma once
// The sound device through SDL2_mixer: channel 0 is kept for music, the others play sounds.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend : public AudioBackend {
 public:
  /// Opens the default sound device; null, with the reason in error, when there is none.
  static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  int LoadClip(const std::filesystem::path& file) override;
  uint64_t Play(const PlayRequest& request) override;
  void SetVolume(uint64_t voice, float volume) override;
  void Stop(uint64_t voice) override;
  void Pause(uint64_t voice) override;
  void Resume(uint64_t voice) override;
  bool IsPlaying(uint64_t voice) const override;
  bool IsAudible() const override { return true; }

 private:
  MixerAudioBackend() = default;
  int FreeSoundChannel() const;
  /// The channel voice plays on, or -1 once it has finished or was replaced.
  int ChannelOf(uint64_t voice) const;

  std::vector<Mix_Chunk*> clips_;
  std::vector<uint64_t> channelVoice_;  // the voice each channel started last
  uint64_t nextVoice_ = 1;
};

}  // namespace engine
