#pragma once
// A real X server for tests that open the game's window (CI has no display): Xvfb with Mesa, and the
// game's own binary run as a child process on it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

/// An Xvfb on a free display number, width x height x 24, killed when the object goes.
class VirtualDisplay {
 public:
  VirtualDisplay(int width = 540, int height = 960);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Running() const { return server_ > 0; }
  /// The display's name for DISPLAY, such as ":93"; empty when Xvfb did not start.
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  pid_t server_ = 0;
};

/// A program run in the background with standard output and error in files; killed if still running
/// when the object goes.
class ChildProcess {
 public:
  /// Starts argv[0] (a path) with extra "NAME=value" environment entries; WAYLAND_DISPLAY is dropped so
  /// that SDL picks the X server in DISPLAY.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::filesystem::path& out, const std::filesystem::path& err);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  /// Whether it is still running (not yet waited for).
  bool Running();
  void Signal(int signal) const;
  /// Waits up to limit for the end; its exit code, -1 when a signal ended it, nothing when it still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;
};

/// Polls done every 50 ms until it holds or limit passes; whether it held.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace test
