/*
 * Replaces a file so that readers find either the old content or the new, not a mixture. The
 * content goes to a temporary beside the target, is flushed to disk and is then renamed over it.
 * Temporaries carry their writer's process id, by which RemoveLeftoverTemporaries() tells
 * abandoned ones from those still being written. Two further helpers read a whole file and move a
 * damaged one aside under a time-stamped name.
 */
#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): the POSIX half, not in <csignal>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

namespace engine {
namespace {
std::atomic<unsigned> tempCounter{0};
constexpr std::string_view kTempMark = ".tmp-";

// Stays in the target's folder because rename() cannot cross file systems. For save.json, process
// 412 gets save.json.tmp-412-0 first; the atomic counter keeps threads writing the same path
// apart.
std::filesystem::path TemporaryFor(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++);
  return temp;
}

// The writer's process id in "<pid>-<n>", the part of a temporary's name after the mark.
std::optional<pid_t> WriterOf(std::string_view rest) {
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return std::nullopt;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  // The number must run right up to the dash, so "412-7" gives 412 while "41x-7" is refused.
  if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return std::nullopt;
  for (const char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return pid;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs to
// another user. A reused id counts as running, so the file is kept.
bool IsRunning(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// write() may take only part of the data or be interrupted by a signal, so it is repeated from
// where it stopped.
bool WriteAll(int fd, std::string_view content) {
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A rename is durable only once its folder is flushed too. Failure is ignored, since the new file
// is already in place.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* error) {
  const std::filesystem::path folder = path.parent_path();
  const std::filesystem::path temp = TemporaryFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + temp.string() + ": " + std::strerror(errno));
  // Flushed before the rename, or a crash could leave the final name on incomplete data.
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  // close() may overwrite errno before the message is made.
  const int savedErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    return Fail(error, "cannot write " + temp.string() + ": " + std::strerror(written ? errno : savedErrno));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return Fail(error, "cannot replace " + path.string() + ": " + reason);
  }
  SyncFolder(folder);
  return true;
}

// Returns how many were removed. Names without a valid writer id, and those of running processes
// including this one, are left alone.
int RemoveLeftoverTemporaries(const std::filesystem::path& path) {
  const std::string prefix = path.filename().string() + std::string(kTempMark);
  std::error_code ec;
  std::filesystem::directory_iterator entries(path.parent_path().empty() ? "." : path.parent_path(), ec);
  int removed = 0;
  for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::optional<pid_t> writer = WriterOf(std::string_view(name).substr(prefix.size()));
    if (!writer || IsRunning(*writer)) continue;
    // Kept apart from ec, so that one file that cannot be removed does not end the walk.
    std::error_code removeError;
    if (std::filesystem::remove(entries->path(), removeError)) ++removed;
  }
  return removed;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
  // A folder opens and reads as empty; that is no file's content.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Fail(error, path.string() + " is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return Fail(error, "cannot read " + path.string());
  // Assigned only after the read, so a failure leaves the caller's string as it was.
  out = buffer.str();
  return true;
}

// Returns the new path, or an empty one when the rename fails.
std::filesystem::path KeepAside(const std::filesystem::path& path) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::filesystem::path aside = path;
  aside += std::string(".corrupt-") + stamp;
  // Two failures within one second must not overwrite the first copy.
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
    // Starts again from the plain path, so that the suffixes do not pile up as "-1-2".
    aside = path;
    aside += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
  }
  std::filesystem::rename(path, aside, ec);
  return ec ? std::filesystem::path() : aside;
}

}  // namespace engine
