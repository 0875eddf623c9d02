/*
 * Sends log lines through one spdlog logger to a distributor, which passes them to the console,
 * the current log file and any live captures. The outputs are built at first use, so logging works
 * before Init or OpenFile; until then the console shows warnings and errors. The logger lets each
 * level through and the console and file filter for themselves. A capture adds its own sink for
 * its lifetime and reads the lines back under that sink's lock.
 */
#include "engine/log/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  // Reached only by a value outside the enumeration.
  return spdlog::level::info;
}

LogLevel FromSpd(spdlog::level::level_enum level) {
  // Critical counts as an error too; trace and debug end up as information.
  if (level >= spdlog::level::err) return LogLevel::Error;
  if (level == spdlog::level::warn) return LogLevel::Warning;
  return LogLevel::Info;
}

// The logger's one sink: a distributor whose sinks may be added and removed while other threads log.
struct Outputs {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
  std::shared_ptr<spdlog::sinks::sink> console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  std::shared_ptr<spdlog::logger> logger;
  // Guards file and makes the swap in OpenFile one step when two calls meet.
  std::mutex fileLock;
  std::shared_ptr<spdlog::sinks::sink> file;

  Outputs() {
    console->set_level(spdlog::level::warn);
    sinks->add_sink(console);
    logger = std::make_shared<spdlog::logger>("dinoherd", sinks);
    // Wide open, so that the file can get information lines the console leaves out.
    logger->set_level(spdlog::level::trace);
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    // Lines below a warning may sit in a buffer until a later flush.
    logger->flush_on(spdlog::level::warn);
  }
};

Outputs& Out() {
  // Built once, at the first call, even when several threads arrive together.
  static Outputs outputs;
  return outputs;
}

spdlog::logger& Logger() { return *Out().logger; }

}  // namespace

// Keeps lines in memory. The read lock is separate from the base sink's own, so a capture can lock
// the lines without going through the sink.
struct LogCapture::Sink final : spdlog::sinks::base_sink<std::mutex> {
  std::vector<LogCapture::Line> lines;
  mutable std::mutex read;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard lock(read);
    // The payload only points into the message being logged, so its text is copied.
    lines.push_back({FromSpd(msg.level), std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}
};

void Log::Init(LogLevel stderrLevel) { Out().console->set_level(ToSpd(stderrLevel)); }

bool Log::OpenFile(const std::filesystem::path& path) {
  // One log file at a time: a new data folder takes the place of the old one.
  Outputs& out = Out();
  try {
    // Opened before the old sink is removed: if this throws, logging goes on to the earlier file.
    // The false asks for appending, not truncating.
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
    file->set_level(spdlog::level::trace);
    // The pattern is set on the sink itself: the distributor passes messages on, not its pattern.
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    std::lock_guard lock(out.fileLock);
    if (out.file) out.sinks->remove_sink(out.file);
    out.sinks->add_sink(file);
    out.file = file;
    return true;
  } catch (const spdlog::spdlog_ex& e) {
    Error(std::string("cannot open log file ") + path.string() + ": " + e.what());
    return false;
  }
}

// The text is passed as an argument, not as the format, so braces in it are printed as they stand.
void Log::Info(std::string_view text) { Logger().info("{}", text); }
void Log::Warning(std::string_view text) { Logger().warn("{}", text); }
void Log::Error(std::string_view text) { Logger().error("{}", text); }

bool Log::ParseLevel(std::string_view name, LogLevel& out) {
  // Names must match exactly, lower case included; an unknown name leaves out unchanged.
  if (name == "info")
    out = LogLevel::Info;
  else if (name == "warn")
    out = LogLevel::Warning;
  else if (name == "error")
    out = LogLevel::Error;
  else
    return false;
  return true;
}

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Out().sinks->add_sink(sink_); }

LogCapture::~LogCapture() { Out().sinks->remove_sink(sink_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  // The copy is made under the lock, so the caller may walk it while other threads log.
  std::lock_guard lock(sink_->read);
  return sink_->lines;
}

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(sink_->read);
  int n = 0;
  // Counts lines, not occurrences: a line holding the fragment twice adds one.
  for (const auto& line : sink_->lines) n += line.text.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

int LogCapture::CountAt(LogLevel level) const {
  std::lock_guard lock(sink_->read);
  int n = 0;
  for (const auto& line : sink_->lines) n += line.level == level ? 1 : 0;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->read);
  sink_->lines.clear();
}

}  // namespace engine
