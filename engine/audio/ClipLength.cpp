/*
 * Picks a reader by file extension: a WAV is decoded whole and its length computed from the byte
 * count, while for an OGG the stream's length is asked of stb_vorbis.
 */
#include "engine/audio/ClipLength.h"

#include <SDL.h>
#include <stb_vorbis.h>

namespace engine::detail {
namespace {

std::optional<double> WavSeconds(const std::filesystem::path& file, std::string& error) {
  SDL_AudioSpec format{};
  Uint8* samples = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &format, &samples, &bytes)) {
    error = SDL_GetError();
    return std::nullopt;
  }
  // The byte count is enough from here on.
  SDL_FreeWAV(samples);
  // A frame is one sample for every channel: 16-bit stereo gives 16 / 8 * 2 = 4 bytes, so 176400
  // bytes at 44100 Hz last 176400 / 4 / 44100 = 1 second.
  const double frameBytes = SDL_AUDIO_BITSIZE(format.format) / 8.0 * format.channels;
  if (format.freq <= 0 || frameBytes <= 0) {
    error = "no sample rate";
    return std::nullopt;
  }
  return bytes / frameBytes / format.freq;
}

std::optional<double> OggSeconds(const std::filesystem::path& file, std::string& error) {
  int code = 0;
  stb_vorbis* vorbis = stb_vorbis_open_filename(file.c_str(), &code, nullptr);
  if (!vorbis) {
    error = "not an Ogg Vorbis stream (code " + std::to_string(code) + ")";
    return std::nullopt;
  }
  const double seconds = stb_vorbis_stream_length_in_seconds(vorbis);
  stb_vorbis_close(vorbis);
  return seconds;
}

}  // namespace

std::optional<double> ClipSeconds(const std::filesystem::path& file, std::string& error) {
  // Compared as written, so ".WAV" is refused.
  const std::string ext = file.extension().string();
  if (ext == ".wav") return WavSeconds(file, error);
  if (ext == ".ogg") return OggSeconds(file, error);
  error = "neither .wav nor .ogg";
  return std::nullopt;
}

}  // namespace engine::detail
