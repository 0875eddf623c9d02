/*
 * Starts programs with fork and exec and holds them until their objects go. VirtualDisplay learns
 * its display number from a pipe the X server writes to, and ChildProcess sends its program's
 * output to files. A process can be reaped once only, so Running() does that for ChildProcess and
 * keeps the result in status_, which Signal(), Wait() and the destructor rely on.
 */
#include "common/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace test {
namespace {
namespace fs = std::filesystem;

constexpr auto kStartLimit = std::chrono::seconds(10);

/// The digits written to fd before its newline or end; empty when none came within limit.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // The time left is worked out anew for each byte, so limit covers the line as a whole and not
    // each wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return {};
    char c = 0;
    if (read(fd, &c, 1) != 1) return {};
    if (c == '\n') return line;
    if (c < '0' || c > '9') return {};
    line += c;
  }
}
}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  // Xvfb picks a free display number itself and writes it to the pipe once it accepts clients; tests
  // that start at the same moment never share a server.
  int ready[2];
  if (pipe(ready) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    std::freopen("/dev/null", "w", stderr);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
    // _exit leaves without running the exit handlers and flushing the output buffers that the
    // child copied from the test program.
    _exit(127);
  }
  // The parent must give up its writing end: then a child that dies without a word closes the
  // pipe, and ReadLine returns at once instead of waiting the full 10 s.
  close(ready[1]);
  if (child < 0) {
    close(ready[0]);
    return;
  }
  server_ = child;
  const std::string number = ReadLine(ready[0], kStartLimit);
  close(ready[0]);
  if (number.empty()) {
    // A server that named no display is ended and reaped here; server_ back at 0 makes Running()
    // false and leaves the destructor nothing to do.
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = 0;
    return;
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const fs::path& out, const fs::path& err) {
  if (argv.empty()) return;
  const pid_t child = fork();
  if (child == 0) {
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 tells output files that would not open from 127, a program that would not start.
    if (outFd < 0 || errFd < 0) _exit(126);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    unsetenv("WAYLAND_DISPLAY");
    // putenv keeps the pointer and makes no copy; the strings live on in environment until execv
    // replaces the process.
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  pid_ = child;
}

ChildProcess::~ChildProcess() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool ChildProcess::Running() {
  // Once status_ is set the process has been reaped and its id may belong to another one, so pid_
  // is not used again.
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // A program that returns 3 gives 3, one ended by SIGKILL gives -1.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  // WaitFor's answer is not needed: status_ is still empty when the limit passed first.
  WaitFor([this] { return !Running(); }, limit);
  return status_;
}

}  // namespace test
