#pragma once
// How long a WAV or OGG clip plays, read from the file without a sound device.
#include <filesystem>
#include <optional>
#include <string>

namespace engine::detail {

/// The clip's playing time in seconds; nothing, with the reason in error, for a file that is not a clip.
std::optional<double> ClipSeconds(const std::filesystem::path& file, std::string& error);

}  // namespace engine::detail
