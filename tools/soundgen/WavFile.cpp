/*
 * Assembles the complete file in memory, header first and then samples, and writes it out in a
 * single call.
 */
#include "soundgen/WavFile.h"

#include <fstream>
#include <string>

namespace soundgen {
namespace {

// Lowest byte first: 22050 (0x5622) in 4 bytes becomes 22 56 00 00.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8 for the
  // data header.
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);  // fmt chunk size
  PutLe(out, 1, 2);   // PCM
  PutLe(out, 1, 2);   // mono
  PutLe(out, sampleRate, 4);
  PutLe(out, sampleRate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);               // bytes per frame
  PutLe(out, 16, 2);              // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Flushing first brings buffered write errors into the result; a failed open also ends here as
  // false.
  return static_cast<bool>(stream.flush());
}

}  // namespace soundgen
