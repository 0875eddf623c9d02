#pragma once
// Engine log: information, warning and error lines to standard error and the data folder's log file.
// Depends on: spdlog only.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  /// Sends lines at or above stderrLevel to standard error; a file sink is added by OpenFile.
  static void Init(LogLevel stderrLevel);
  /// Writes every level to the log file at path (appending), in place of any earlier log file.
  static bool OpenFile(const std::filesystem::path& path);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static bool ParseLevel(std::string_view name, LogLevel& out);
};

/// Captures every line logged while it lives; for tests that assert the game's fixed log texts.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  /// Number of lines whose text contains fragment.
  int Count(std::string_view fragment) const;
  bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
  int CountAt(LogLevel level) const;
  void Clear();

  struct Sink;

 private:
  std::shared_ptr<Sink> sink_;
};

}  // namespace engine
