#pragma once
// Small text files under the writable data folder: the game's save files live here.
// Depends on: engine paths, preference store and log.
#include <optional>
#include <string>

class FileTool {
 public:
  /// The writable data folder, ending with "/"; the first non-empty one seen is remembered under "DataPath".
  static std::string RootPath();

  /// Replaces RootPath + fileName with info and one line feed (UTF-8, no byte-order mark).
  /// The old file stays whole until the new one is complete on disk; false (with an error line) on failure.
  [[nodiscard]] static bool createORwriteFile(const std::string& fileName, const std::string& info);
  /// The whole file, final line feed included; nothing (with a log line) when it cannot be read.
  static std::optional<std::string> ReadAllFile(const std::string& fileName);
  /// The first line of the file without its terminator; nothing when it cannot be read.
  static std::optional<std::string> ReadFile(const std::string& fileName);
  static bool IsFileExists(const std::string& fileName);
  static void DelectFile(const std::string& fileName);

  /// Full paths: copies every file and sub-folder of from into the folder to, overwriting files.
  /// False (with an error line for each failure) when anything could not be read, listed or copied.
  [[nodiscard]] static bool CopyFolder(const std::string& from, const std::string& to);
  /// Full paths: copies one file; an existing target is replaced only when overWrite. False on failure.
  static bool CopyFile(const std::string& from, const std::string& to, bool overWrite);
};
