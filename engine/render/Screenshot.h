#pragma once
#include <filesystem>
#include <string>

namespace engine {

/// Writes the current GL back buffer, width x height pixels, as an RGB PNG; false with a reason on failure.
bool WriteScreenshot(const std::filesystem::path& file, int width, int height, std::string& error);

}  // namespace engine
