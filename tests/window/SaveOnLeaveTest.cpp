// The profile and the settings live in memory and reach the disk only when the player leaves: the real
// game in a real window (Xvfb) is told to quit by a signal, or loses the keyboard focus to another client.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "common/VirtualDisplay.h"
#include "window/FocusThief.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Loading takes about a second; the sanitizer build and a busy machine take longer.
constexpr auto kStartLimit = 90s;
constexpr auto kQuitLimit = 30s;
constexpr int kSavedScore = 4321;
constexpr const char* kDefaultNickName = "我的恐龙";

nlohmann::json ReadJson(const fs::path& file) {
  return nlohmann::json::parse(test::ReadRaw(file), nullptr, /*allow_exceptions=*/false);
}

/// The game in a window on an Xvfb, with a data folder that already holds a profile with a score and
/// settings written before some keys existed, so that a save shows in both files.
class SaveOnLeave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.Running()) << "Xvfb did not start (scripts/install-deps installs it)";
    fs::create_directories(DataDir());
    nlohmann::json profile = ReadJson(test::GameAssetsDir() / "Resources/Data/JSON/PlayerData.json");
    ASSERT_TRUE(profile.is_object());
    profile["playerInfo"]["score"] = kSavedScore;
    ASSERT_TRUE(profile["playerInfo"]["nickName"].is_null()) << "the loading screen names a new player";
    test::WriteRaw(ProfileFile(), profile.dump());
    test::WriteRaw(SettingsFile(), R"({"musicVol":0.25,"soundVol":0.5})");
  }

  fs::path DataDir() const { return folder_.path() / "data"; }
  fs::path ProfileFile() const { return DataDir() / "PlayerData"; }
  fs::path SettingsFile() const { return DataDir() / "SettingJsonData"; }

  /// Starts dinoherd with args on the display, with this data folder.
  std::unique_ptr<test::ChildProcess> Start(std::vector<std::string> args) {
    std::vector<std::string> argv = {DINOHERD_BINARY, "--data-dir", DataDir().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The system's GL driver and D-Bus keep allocations past exit that the leak checker cannot name;
    // the game's own leaks are checked by the headless tests.
    return std::make_unique<test::ChildProcess>(
        argv, std::vector<std::string>{"DISPLAY=" + display_.Name(), "ASAN_OPTIONS=detect_leaks=0"},
        folder_.path() / "stdout.txt", folder_.path() / "stderr.txt");
  }

  /// Waits until the main screen has shown (the end of loading is reported to analytics).
  bool ReachesMainScreen(test::ChildProcess& game) {
    return test::WaitFor(
               [&] {
                 return !game.Running() ||
                        test::ReadRaw(DataDir() / "analytics.jsonl").find("LoadingEnd") != std::string::npos;
               },
               kStartLimit) &&
           game.Running();
  }

  std::string Errors() const { return test::ReadRaw(folder_.path() / "stderr.txt"); }

  /// Nothing has been written back yet: the loading screen's name and the settings' missing keys.
  void ExpectUnsaved() {
    EXPECT_TRUE(ReadJson(ProfileFile())["playerInfo"]["nickName"].is_null());
    EXPECT_FALSE(ReadJson(SettingsFile()).contains("sensitivity"));
  }

  /// Both files hold what the game had in memory.
  void ExpectSaved() {
    nlohmann::json profile = ReadJson(ProfileFile());
    EXPECT_EQ(profile["playerInfo"]["nickName"], kDefaultNickName) << profile.dump();
    EXPECT_EQ(profile["playerInfo"]["score"], kSavedScore);
    EXPECT_EQ(profile["missionInfo"]["countList"].size(), 32u) << "the mission tracker's slots";
    nlohmann::json settings = ReadJson(SettingsFile());
    EXPECT_EQ(settings["musicVol"], 0.25) << settings.dump();
    EXPECT_EQ(settings["soundVol"], 0.5);
    EXPECT_EQ(settings["sensitivity"], 1.0) << "written in full, with the key the old file lacked";
  }

  test::TempDir folder_;
  test::VirtualDisplay display_;
};

struct QuitSignal {
  int number;
  const char* name;
  friend std::ostream& operator<<(std::ostream& out, const QuitSignal& signal) { return out << signal.name; }
};

class QuitBySignal : public SaveOnLeave, public ::testing::WithParamInterface<QuitSignal> {};

TEST_P(QuitBySignal, SavesBothFilesAndTheNextRunReadsThem) {
  auto game = Start({});
  ASSERT_TRUE(ReachesMainScreen(*game)) << Errors();
  ExpectUnsaved();
  game->Signal(GetParam().number);
  EXPECT_EQ(game->Wait(kQuitLimit), std::optional<int>(0)) << Errors();
  ExpectSaved();

  // A second run reads both back: no file is kept aside as damaged and the values hold.
  auto next = Start({"--headless", "--frames", "30"});
  ASSERT_EQ(next->Wait(kStartLimit), std::optional<int>(0)) << Errors();
  EXPECT_NE(test::ReadRaw(folder_.path() / "stdout.txt").find("profile: score " + std::to_string(kSavedScore)),
            std::string::npos)
      << test::ReadRaw(folder_.path() / "stdout.txt");
  EXPECT_TRUE(test::KeptAside(DataDir(), "PlayerData").empty());
  EXPECT_TRUE(test::KeptAside(DataDir(), "SettingJsonData").empty());
  ExpectSaved();
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitBySignal,
                         ::testing::Values(QuitSignal{SIGTERM, "SIGTERM"}, QuitSignal{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveOnLeave, FocusLossSavesWhileTheGamePlaysOn) {
  auto game = Start({});
  ASSERT_TRUE(ReachesMainScreen(*game)) << Errors();
  ExpectUnsaved();
  std::string problem;
  ASSERT_TRUE(test::TakeFocusAway(display_.Name(), problem)) << problem;
  EXPECT_TRUE(test::WaitFor([&] { return ReadJson(SettingsFile()).contains("sensitivity"); }, kQuitLimit));
  ExpectSaved();
  EXPECT_TRUE(game->Running()) << "a pause is not a quit";
  game->Signal(SIGTERM);
  EXPECT_EQ(game->Wait(kQuitLimit), std::optional<int>(0)) << Errors();
}

// Headless there is no window to close: a signal is the quit, and nothing played so far is lost.
TEST_F(SaveOnLeave, AHeadlessRunStoppedBySignalSavesAndFinishesItsRecording) {
  const fs::path replay = folder_.path() / "run.replay";
  auto game = Start({"--headless", "--matches", "1000", "--record", replay.string()});
  ASSERT_TRUE(test::WaitFor(
      [&] {
        return !game->Running() || test::ReadRaw(DataDir() / "analytics.jsonl").find("GameEnd") != std::string::npos;
      },
      kStartLimit))
      << Errors();
  ASSERT_TRUE(game->Running()) << Errors();
  game->Signal(SIGINT);
  ASSERT_EQ(game->Wait(kQuitLimit), std::optional<int>(0)) << Errors();

  const std::string out = test::ReadRaw(folder_.path() / "stdout.txt");
  nlohmann::json profile = ReadJson(ProfileFile());
  EXPECT_GT(profile["playerInfo"]["score"].get<int>(), kSavedScore) << "the finished match's score was saved";
  EXPECT_NE(out.find("profile: score " + profile["playerInfo"]["score"].dump() + ","), std::string::npos) << out;
  EXPECT_NE(out.find("(quit, "), std::string::npos) << "the match under way ends as a quit: " << out;
  const std::string recorded = test::ReadRaw(replay);
  EXPECT_NE(recorded.find("\nend "), std::string::npos) << "the recording is finished";

  // The recording holds the whole run: played back, it ends the same way.
  auto again = std::make_unique<test::ChildProcess>(
      std::vector<std::string>{DINOHERD_BINARY, "--headless", "--replay", replay.string()}, std::vector<std::string>{},
      folder_.path() / "replayed.txt", folder_.path() / "replay-errors.txt");
  ASSERT_EQ(again->Wait(kQuitLimit), std::optional<int>(0)) << test::ReadRaw(folder_.path() / "replay-errors.txt");
  auto matchLines = [](const std::string& text) {
    std::string lines;
    for (size_t at = text.find("match "); at != std::string::npos; at = text.find("\nmatch ", at + 1)) {
      if (text[at] == '\n') ++at;
      lines += text.substr(at, text.find('\n', at) - at) + "\n";
    }
    return lines;
  };
  EXPECT_EQ(matchLines(test::ReadRaw(folder_.path() / "replayed.txt")), matchLines(out));
}

}  // namespace
