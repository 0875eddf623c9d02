#pragma once
// Debian's Chromium without a screen, driven over the DevTools protocol on a pipe (no port, no
// download): open a page, see what it logged and asked for, ask it questions, photograph it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace test {

class HeadlessChromium {
 public:
  /// Starts /usr/bin/chromium with a new empty profile under folder; Started() tells whether it did.
  explicit HeadlessChromium(const std::filesystem::path& folder);
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  bool Started() const { return pid_ > 0 && toBrowser_ >= 0; }
  /// Why the last step failed (and what the browser said on standard error).
  const std::string& Problem() const { return problem_; }

  /// Opens url in a new tab width pixels wide and waits for its load event; false on failure.
  bool Open(const std::string& url, int width);
  /// The value of a JavaScript expression in the page, which must give JSON-able data.
  std::optional<nlohmann::json> Evaluate(const std::string& expression);
  /// The whole page, not just the window, as PNG bytes.
  std::optional<std::string> Screenshot();

  /// Console errors, uncaught exceptions and error log entries since the page was opened.
  const std::vector<std::string>& Errors() const { return errors_; }
  /// Every URL the page asked for, itself included.
  const std::vector<std::string>& Requests() const { return requests_; }

 private:
  std::optional<nlohmann::json> Call(const std::string& method, nlohmann::json params = nlohmann::json::object());
  bool Send(const nlohmann::json& message);
  std::optional<nlohmann::json> Receive();
  void Note(const nlohmann::json& event);
  bool Fail(std::string problem);

  pid_t pid_ = 0;
  int toBrowser_ = -1;
  int fromBrowser_ = -1;
  std::filesystem::path errFile_;
  std::string buffer_;
  int nextId_ = 1;
  std::string session_;
  bool loaded_ = false;
  std::vector<std::string> errors_;
  std::vector<std::string> requests_;
  std::string problem_;
  std::chrono::seconds limit_{60};
};

}  // namespace test
