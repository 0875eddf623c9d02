#pragma once
// The device side of audio: loads clips and plays voices. One backend per audio system.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace engine {

/// One voice to start. label names the audio item, for journals and log lines.
struct PlayRequest {
  int clip = -1;
  std::string_view label;
  float volume = 1.0f;  // final gain, 0..1
  bool loop = false;
  bool music = false;  // the one music channel, replacing what plays there
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// The id of the loaded clip, or -1 after one error line.
  virtual int LoadClip(const std::filesystem::path& file) = 0;
  /// Starts a voice; its id (never reused), or 0 when nothing started.
  virtual uint64_t Play(const PlayRequest& request) = 0;
  /// Sets the final gain (0..1) of a playing voice.
  virtual void SetVolume(uint64_t voice, float volume) = 0;
  virtual void Stop(uint64_t voice) = 0;
  virtual void Pause(uint64_t voice) = 0;
  virtual void Resume(uint64_t voice) = 0;
  /// Whether the voice still plays; a paused voice counts as playing.
  virtual bool IsPlaying(uint64_t voice) const = 0;
  /// Lets seconds of playing time pass; a real device keeps its own time.
  virtual void Advance(double seconds) {}
  /// True for a device that makes sound.
  virtual bool IsAudible() const = 0;
};

}  // namespace engine
