// The window keeps its frames to --fps (60 unless told): 300 frames take five seconds, not one; with
// --fps 0 nothing waits. The game's log says how its window frames went.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "common/VirtualDisplay.h"

namespace {

struct Pacing {
  int frames = -1;
  double seconds = -1.0;
  double waited = -1.0;
};

// The log's line "window: N frames in S s, W s of it waiting for their turn".
Pacing ReadPacing(const std::string& log) {
  Pacing p;
  const size_t at = log.rfind("window: ");
  if (at != std::string::npos) {
    std::sscanf(log.c_str() + at, "window: %d frames in %lf s, %lf s of it waiting", &p.frames, &p.seconds, &p.waited);
  }
  return p;
}

struct PacingCase {
  std::vector<std::string> flags;
  double atLeastSeconds;  // 299 turns of the rate, less a little for the clock's grain
  bool mayWait;           // where the display's vsync holds the rate, the pacer finds nothing left to wait
};

TEST(FramePacing, ThreeHundredWindowFramesTakeTheirTurnsUnlessUncapped) {
  test::VirtualDisplay display;
  ASSERT_TRUE(display.Running()) << "Xvfb did not start (scripts/install-deps installs it)";
  const PacingCase cases[] = {
      {{}, 4.8, true},
      {{"--fps", "120"}, 2.4, true},
      {{"--fps", "0"}, 0.0, false},
  };
  // The three runs share the display and go at once: each is judged by its own log.
  std::vector<test::TempDir> folders(std::size(cases));
  std::vector<std::unique_ptr<test::ChildProcess>> games;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::string> argv = {DINOHERD_BINARY, "--data-dir", (folders[i].path() / "data").string(), "--frames",
                                     "300"};
    argv.insert(argv.end(), cases[i].flags.begin(), cases[i].flags.end());
    games.push_back(std::make_unique<test::ChildProcess>(
        argv, std::vector<std::string>{"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"},
        folders[i].path() / "stdout.txt", folders[i].path() / "stderr.txt"));
    ASSERT_TRUE(games.back()->Started());
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PacingCase& c = cases[i];
    SCOPED_TRACE(c.flags.empty() ? "the default rate" : c.flags[1]);
    ASSERT_EQ(games[i]->Wait(std::chrono::seconds(120)), 0) << test::ReadRaw(folders[i].path() / "stderr.txt");
    const Pacing pacing = ReadPacing(test::ReadRaw(folders[i].path() / "data" / "dinoherd.log"));
    EXPECT_EQ(pacing.frames, 300);
    EXPECT_GE(pacing.seconds, c.atLeastSeconds);
    EXPECT_GE(pacing.waited, 0.0);
    if (!c.mayWait) {
      EXPECT_EQ(pacing.waited, 0.0);
    }
  }
}

}  // namespace
