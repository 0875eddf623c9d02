// dinoherd --dump-ui: after the last frame, one JSON object per visible widget.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "dinoherd/GameHost.h"

namespace {

// Parses line by line; a line that is not valid JSON throws and fails the test. A file that cannot
// be opened gives an empty vector, which the caller has to check for.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The data folder is the caller's TempDir, which must outlive the host that runs with these
// options.
dinoherd::Options Headless(const test::TempDir& data, int frames) {
  dinoherd::Options options;
  options.headless = true;
  options.frames = frames;
  options.dataDir = data.path().string();
  options.herds = 10;
  return options;
}

TEST(UiDump, AfterTheLastFrameEveryVisibleWidgetOfTheMatchIsOneLineWithItsPlaceOnTheCanvas) {
  test::TempDir data;
  dinoherd::Options options = Headless(data, 600);  // the autopilot is ten seconds into its match
  options.dumpUi = (data.path() / "ui.jsonl").string();
  dinoherd::GameHost host(options);
  ASSERT_EQ(host.Run(), 0);
  const std::vector<nlohmann::json> widgets = ReadLines(data.path() / "ui.jsonl");
  ASSERT_FALSE(widgets.empty());
  bool countdown = false;
  for (const nlohmann::json& w : widgets) {
    // Five of the six keys are read for each widget: kind, path, name, rect and sortingOrder. On a
    // Text widget the sixth is text.
    ASSERT_EQ(w.size(), 6u) << w.dump();
    const std::string kind = w.at("kind");
    EXPECT_TRUE(kind == "Image" || kind == "Text" || kind == "Label") << kind;
    const std::string path = w.at("path");
    EXPECT_TRUE(path.ends_with(w.at("name").get<std::string>())) << path;
    EXPECT_FALSE(path.starts_with("Canvas/UI/MainPanel")) << "the main screen is hidden under the HUD";
    EXPECT_FALSE(path.starts_with("Canvas/UI/GamePanel/Guide")) << "the guide went at the start tap";
    // The order is left, bottom, right, top, so r[3] is the upper edge.
    const auto& r = w.at("rect");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_LE(r[0].get<float>(), r[2].get<float>());
    EXPECT_LE(r[1].get<float>(), r[3].get<float>());
    EXPECT_TRUE(w.at("sortingOrder").is_number_integer());
    if (kind == "Text") {
      EXPECT_FALSE(w.at("text").get<std::string>().empty()) << path;
    }
    if (path == "Canvas/UI/GamePanel/Content/DownTime") {
      countdown = true;
      const std::string left = w.at("text");
      // The pattern takes 00:00 to 01:59; 01:30 is ruled out so that a clock that has not moved
      // fails.
      EXPECT_TRUE(std::regex_match(left, std::regex("0[01]:[0-5][0-9]")) && left != "01:30") << left;
      EXPECT_NEAR(r[3].get<float>(), 1240.0f, 1.0f) << "the countdown's top sits on the top margin";
    }
  }
  // Without this flag the test would pass even if the countdown were absent from the dump.
  EXPECT_TRUE(countdown);
}

TEST(UiDump, AFileThatCannotBeWrittenFailsTheRunWithOneLine) {
  test::TempDir data;
  dinoherd::Options options = Headless(data, 30);
  // Nothing creates no-such-folder, so the dump has no place to be opened.
  options.dumpUi = (data.path() / "no-such-folder" / "ui.jsonl").string();
  dinoherd::GameHost host(options);
  // Capturing starts after the host is built, so only what Run prints is examined.
  testing::internal::CaptureStderr();
  EXPECT_EQ(host.Run(), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("dinoherd: no UI dump: "), std::string::npos) << said;
}

}  // namespace
