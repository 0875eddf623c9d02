#pragma once
// Small text files under the writable data folder: the game's save files live here.
// Depends on: engine paths, preference store and log.
#include <functional>
#include <optional>
#include <string>

class FileTool {
 public:
  /// The writable data folder, ending with "/"; the first non-empty one seen is remembered under "DataPath".
  static std::string RootPath();

  /// Queues the replacement of RootPath + fileName by info and one line feed (UTF-8, no byte-order mark)
  /// and returns at once: the game's saves are written off the frame, in order. The old file stays whole
  /// until the new one is complete on disk; a failed write is logged with the file's name.
  static void createORwriteFile(const std::string& fileName, const std::string& info);
  /// As above, info made off the frame by makeInfo, which holds copies only (never the game's objects).
  static void createORwriteFile(const std::string& fileName, std::function<std::string()> makeInfo);
  /// Waits (boundedly) until every queued write has reached the disk; false with a line per file left.
  static bool FinishWrites();

  // Each of these first finishes a queued write of the same file, so it sees the latest text.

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
