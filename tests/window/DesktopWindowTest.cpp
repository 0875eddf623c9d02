// The game's window shows frames at the rate asked for: slower than the display's own refresh too,
// so the pacer and not vsync alone holds it; screenshot runs are not held at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "common/VirtualDisplay.h"
#include "dinoherd/CommandLine.h"
#include "dinoherd/DesktopWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The system's GL driver keeps allocations made while a window opens and closes; the game's own
// allocations stay checked.
#if defined(__SANITIZE_ADDRESS__)
using OpeningAllocations = __lsan::ScopedDisabler;
#else
struct OpeningAllocations {};
#endif

using PresentClock = std::chrono::steady_clock;

struct PresentCase {
  const char* name;
  int fps;
  bool screenshot;
  double atLeastSeconds;  // for 21 frames: 20 turns
  double waitsAtLeast;    // -1: never waits
  friend void PrintTo(const PresentCase& c, std::ostream* out) { *out << c.name; }
};

class DesktopWindowTest : public ::testing::TestWithParam<PresentCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.Running()) << "Xvfb did not start (scripts/install-deps installs it)";
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", display_.Name().c_str(), 1);
  }

  test::VirtualDisplay display_;
};

TEST_P(DesktopWindowTest, PresentsFramesAtTheRateAskedFor) {
  const PresentCase& c = GetParam();
  [[maybe_unused]] OpeningAllocations unchecked;
  dinoherd::Options options;
  options.fps = c.fps;
  if (c.screenshot) options.screenshot = "unused.png";
  dinoherd::OpenedWindow opened = dinoherd::DesktopWindow::Open(options);
  ASSERT_TRUE(opened.window) << opened.reason;
  const PresentClock::time_point start = PresentClock::now();
  for (int frame = 0; frame < 21; ++frame) opened.window->Present();
  const double seconds = std::chrono::duration<double>(PresentClock::now() - start).count();
  EXPECT_GE(seconds, c.atLeastSeconds);
  if (c.waitsAtLeast < 0.0) {
    EXPECT_EQ(opened.window->SecondsWaited(), 0.0);
  } else {
    EXPECT_GE(opened.window->SecondsWaited(), c.waitsAtLeast);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, DesktopWindowTest,
                         // At 30 empty frames wait out half of each turn even after a 60 Hz vsync.
                         ::testing::Values(PresentCase{"Thirty", 30, false, 20.0 / 30, 20.0 / 60},
                                           PresentCase{"Sixty", 60, false, 20.0 / 60, 0.0},
                                           PresentCase{"Uncapped", 0, false, 0.0, -1.0},
                                           PresentCase{"Screenshot", 60, true, 0.0, -1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
