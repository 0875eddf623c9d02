/*
 * Plays clips through SDL_mixer, mapping voice ids to a fixed set of channels. Play notes in
 * channelVoice_ which voice a channel was last given, and the other voice calls go through
 * ChannelOf, which finds the channel again as long as it is still sounding. A voice that has ended
 * or been replaced is thus no longer found, and calls on it do nothing.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace engine {
namespace {
constexpr int kMusicChannel = 0;
constexpr int kChannels = 24;  // the music channel and 23 overlapping sounds
constexpr int kRate = 44100;
constexpr int kChunkFrames = 1024;

// SDL_mixer's scale runs from 0 to 128, so 0.5 becomes 64.
int MixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);  // without the decoder, OGG clips fail to load with their own line
  Mix_AllocateChannels(kChannels);
  // Made after the device is open, because the destructor closes the device and the audio
  // subsystem; the failures above undo their own steps.
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  backend->channelVoice_.assign(kChannels, 0);
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  // Channels are halted before their chunks are freed, and the chunks are freed while the device
  // is still open.
  Mix_HaltChannel(-1);
  for (Mix_Chunk* clip : clips_) Mix_FreeChunk(clip);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudioBackend::LoadClip(const std::filesystem::path& file) {
  Mix_Chunk* clip = Mix_LoadWAV(file.c_str());
  if (!clip) {
    Log::Error("audio clip " + file.string() + " not loaded: " + Mix_GetError());
    return -1;
  }
  // The id is the index, which stays valid because clips are kept until the destructor.
  clips_.push_back(clip);
  return static_cast<int>(clips_.size()) - 1;
}

uint64_t MixerAudioBackend::Play(const PlayRequest& request) {
  if (request.clip < 0 || request.clip >= static_cast<int>(clips_.size())) return 0;
  const int channel = request.music ? kMusicChannel : FreeSoundChannel();
  if (channel < 0) return 0;  // every sound channel busy: this sound is skipped
  // The level is set before the start so the mixer thread never mixes a block at the old level.
  Mix_Volume(channel, MixerVolume(request.volume));
  if (Mix_PlayChannel(channel, clips_[request.clip], request.loop ? -1 : 0) < 0) return 0;
  // Overwriting the entry is what makes the channel's former voice stale; a start that fails uses
  // up no id.
  channelVoice_[channel] = nextVoice_;
  return nextVoice_++;
}

int MixerAudioBackend::FreeSoundChannel() const {
  // Starts at 1, leaving channel 0 to music; a paused sound keeps its channel.
  for (int channel = kMusicChannel + 1; channel < kChannels; ++channel) {
    if (!Mix_Playing(channel)) return channel;
  }
  return -1;
}

void MixerAudioBackend::SetVolume(uint64_t voice, float volume) {
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixerVolume(volume));
}

void MixerAudioBackend::Stop(uint64_t voice) {
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

void MixerAudioBackend::Pause(uint64_t voice) {
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_Pause(channel);
}

void MixerAudioBackend::Resume(uint64_t voice) {
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_Resume(channel);
}

bool MixerAudioBackend::IsPlaying(uint64_t voice) const { return ChannelOf(voice) >= 0; }

int MixerAudioBackend::ChannelOf(uint64_t voice) const {
  // 0 marks a channel that has not been used yet, so looking it up would hit one of those.
  if (voice == 0) return -1;
  const auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
  if (it == channelVoice_.end()) return -1;
  const int channel = static_cast<int>(it - channelVoice_.begin());
  return Mix_Playing(channel) ? channel : -1;  // a paused channel still counts as playing
}

}  // namespace engine
