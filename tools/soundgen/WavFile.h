#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace soundgen {

/// Writes mono 16-bit PCM as a RIFF WAVE file; false when the file could not be written.
bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int sampleRate);

}  // namespace soundgen
