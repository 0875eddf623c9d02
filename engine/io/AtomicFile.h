#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Writes content to path so that a crash or a full disk leaves either the old file or the new one:
/// a temporary file in the same folder, flushed and synced, then renamed over the old one.
/// Returns false and fills error when any step fails; the old file is then untouched.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* error = nullptr);

/// Removes the temporary files a killed WriteFileAtomically of path left behind, those of processes that
/// no longer run (a live process may be writing its own). Returns how many were removed.
int RemoveLeftoverTemporaries(const std::filesystem::path& path);

/// Reads a whole file; false when it cannot be read or is a folder.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

/// Moves a file aside as "<name>.corrupt-<UTC time>" so nothing overwrites it; returns the new path or empty.
std::filesystem::path KeepAside(const std::filesystem::path& path);

}  // namespace engine
