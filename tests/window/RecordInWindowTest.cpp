// A match played with the mouse in the game's real window (Xvfb, the X server's pointer driven
// through XTest) is recorded on the window's real clock, and its replay, headless and on no clock
// but the recorded one, prints the same result lines.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "common/VirtualDisplay.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "dinoherd/ScreenPilot.h"
#include "engine/assets/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "ui/GamePanel.h"
#include "ui/MainPanel.h"
#include "ui/UIManager.h"
#include "window/XPointer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLoadingLimit = 90s;
constexpr auto kPlayLimit = 300s;
constexpr int kWindowHeight = 960;

struct WindowPoint {
  int x, y;  // window pixels from the upper left
};

WindowPoint CentreOf(const engine::Ref<engine::Button>& button) {
  const auto* rect = button ? button->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return {-1, -1};
  const glm::vec2 centre = rect->ScreenRect().Center();
  return {static_cast<int>(centre.x), kWindowHeight - static_cast<int>(centre.y)};
}

/// Where the main screen's and the HUD's start buttons are on a 540x960 screen, found by pressing
/// the first in a headless world of the same scenes.
std::pair<WindowPoint, WindowPoint> StartButtons() {
  test::TestWorld world({.seed = 4});
  EXPECT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
  for (int i = 0; i < 30 && UIManager::Instance()->curUIPanelType != PanelType::MainPanel; ++i) world.Step();
  const WindowPoint main = CentreOf(MainPanel::Instance->startBtn);
  dinoherd::ScreenPilot pilot(world.engine(), 1);
  EXPECT_TRUE(pilot.TapButton(MainPanel::Instance->startBtn));
  world.Step(60);
  return {main, CentreOf(GamePanel::Instance->startBtn)};
}

std::string ResultLines(const std::string& out) {
  std::istringstream lines(out);
  std::string kept, line;
  while (std::getline(lines, line)) {
    if (line.starts_with("dinoherd: ") || line.starts_with("figure ")) continue;
    kept += line + "\n";
  }
  return kept;
}

void Click(test::XPointer& pointer, WindowPoint at) {
  pointer.MoveTo(at.x, at.y);
  std::this_thread::sleep_for(100ms);
  pointer.Button(true);
  std::this_thread::sleep_for(100ms);
  pointer.Button(false);
}

/// A thumb's drag: down at from, along to each point in small steps, held a while, up.
void Drag(test::XPointer& pointer, WindowPoint from, const std::vector<WindowPoint>& way) {
  pointer.MoveTo(from.x, from.y);
  pointer.Button(true);
  WindowPoint at = from;
  for (const WindowPoint& to : way) {
    for (int step = 1; step <= 20; ++step) {
      pointer.MoveTo(at.x + (to.x - at.x) * step / 20, at.y + (to.y - at.y) * step / 20);
      std::this_thread::sleep_for(40ms);
    }
    at = to;
    std::this_thread::sleep_for(600ms);
  }
  pointer.Button(false);
}

TEST(RecordInWindow, AMatchPlayedWithTheMouseReplaysHeadlessWithTheSameResultLines) {
  const auto [mainStart, hudStart] = StartButtons();
  ASSERT_GE(mainStart.x, 0);
  ASSERT_GE(hudStart.x, 0);
  test::VirtualDisplay display;
  ASSERT_TRUE(display.Running()) << "Xvfb did not start (scripts/install-deps installs it)";
  test::TempDir folder;
  const fs::path data = folder.path() / "data", replay = folder.path() / "window.replay";
  // The system's GL driver keeps allocations past exit that the leak checker cannot name.
  const std::vector<std::string> environment = {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"};
  test::ChildProcess game({DINOHERD_BINARY, "--data-dir", data.string(), "--seed", "4", "--record", replay.string()},
                          environment, folder.path() / "live.txt", folder.path() / "live-err.txt");
  ASSERT_TRUE(test::WaitFor(
      [&] {
        return !game.Running() || test::ReadRaw(data / "analytics.jsonl").find("LoadingEnd") != std::string::npos;
      },
      kLoadingLimit));
  ASSERT_TRUE(game.Running()) << test::ReadRaw(folder.path() / "live-err.txt");

  test::XPointer pointer(display.Name());
  ASSERT_TRUE(pointer.Ok()) << "no XTest on " << display.Name();
  std::this_thread::sleep_for(500ms);
  Click(pointer, mainStart);
  std::this_thread::sleep_for(1s);
  Click(pointer, hudStart);
  std::this_thread::sleep_for(500ms);
  Drag(pointer, {270, 700}, {{370, 700}, {370, 600}, {200, 640}});
  std::this_thread::sleep_for(700ms);
  Drag(pointer, {300, 760}, {{300, 860}, {180, 760}});
  game.Signal(SIGTERM);
  ASSERT_EQ(game.Wait(kPlayLimit), std::optional<int>(0)) << test::ReadRaw(folder.path() / "live-err.txt");

  const std::string live = test::ReadRaw(folder.path() / "live.txt");
  ASSERT_NE(live.find("match 1 (quit, "), std::string::npos) << "the match began and the signal ended it: " << live;
  const std::string recorded = test::ReadRaw(replay);
  EXPECT_NE(recorded.find("\"clock\":\"real\""), std::string::npos);
  EXPECT_NE(recorded.find(" time "), std::string::npos) << "each frame's own time";
  EXPECT_NE(recorded.find(" button 0 down"), std::string::npos);
  EXPECT_NE(recorded.find(" move 0 "), std::string::npos) << "the mouse's drag as the touch it steers by";
  EXPECT_EQ(recorded.find(" screen "), std::string::npos) << "the window kept its size";

  test::ChildProcess replayed({DINOHERD_BINARY, "--replay", replay.string(), "--headless"}, {},
                              folder.path() / "replayed.txt", folder.path() / "replayed-err.txt");
  ASSERT_EQ(replayed.Wait(kPlayLimit), std::optional<int>(0)) << test::ReadRaw(folder.path() / "replayed-err.txt");
  EXPECT_EQ(ResultLines(test::ReadRaw(folder.path() / "replayed.txt")), ResultLines(live));
}

}  // namespace
