// The game's own binary records runs and plays them back: the replay prints the recorded run's
// result lines, the checked-in matches print theirs, and files that cannot replay are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "common/VirtualDisplay.h"
#include "dinoherd/ReplayFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A match takes about two seconds in the release build, many more under the sanitizers.
constexpr auto kRunLimit = 600s;

struct GameRun {
  // Compared with an optional that holds the expected number, so a run that yields no exit code
  // fails as well.
  std::optional<int> code;
  std::string out;
  std::string err;
};

// Runs the real binary as a child process with its temporary and default data folders redirected.
// Runs within a test share the two output paths, so Dinoherd copies the text into its GameRun
// before the next run can use them.
class ReplayRuns : public ::testing::Test {
 protected:
  /// Runs dinoherd with args; its temporary files and its default data folder live in this test's folder.
  GameRun Dinoherd(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {DINOHERD_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = folder_.path() / "stdout.txt", err = folder_.path() / "stderr.txt";
    // The temporary folder has to exist before the game is pointed at it. Home() is deliberately
    // not created: if it exists after a run, something used the default data folder.
    fs::create_directories(Temp());
    test::ChildProcess game(argv, {"TMPDIR=" + Temp().string(), "XDG_DATA_HOME=" + Home().string()}, out, err);
    GameRun run;
    run.code = game.Wait(kRunLimit);
    run.out = test::ReadRaw(out);
    run.err = test::ReadRaw(err);
    return run;
  }
  fs::path Temp() const { return folder_.path() / "tmp"; }
  fs::path Home() const { return folder_.path() / "home"; }
  fs::path File(const std::string& name) const { return folder_.path() / name; }

  test::TempDir folder_;
};

/// What a run printed of its matches and the profile, without the lines that measure the machine.
std::string ResultLines(const std::string& out) {
  // A newline is put back after each kept line, so whether the last line ended in one makes no
  // difference to the comparison.
  std::istringstream lines(out);
  std::string kept, line;
  while (std::getline(lines, line)) {
    if (line.starts_with("dinoherd: ") || line.starts_with("figure ")) continue;
    kept += line + "\n";
  }
  return kept;
}

// One recorded run to repeat. The arguments are added to those the test always passes, and the
// stream operator lets a failure print the name.
struct Recorded {
  const char* name;
  std::vector<std::string> args;
  bool savedProfile;  // false: a first launch
  friend std::ostream& operator<<(std::ostream& out, const Recorded& recorded) { return out << recorded.name; }
};

/// The profile template with a score and another skin in use: the rivals take other models then.
std::string SavedProfile() {
  // Starting from the game's own template keeps every other field as the game ships it. A missing
  // or malformed template makes the parse throw, which fails the test.
  nlohmann::json profile =
      nlohmann::json::parse(test::ReadRaw(test::GameAssetsDir() / "Resources/Data/JSON/PlayerData.json"));
  profile["playerInfo"]["score"] = 4321;
  profile["skinInfo"]["curUseSkinId"] = 2;
  return profile.dump();
}

class RecordAndReplay : public ReplayRuns, public ::testing::WithParamInterface<Recorded> {};

// Records a live run, replays the file and compares the result lines. The replay gets neither the
// seed nor the tuning nor the data folder, so whatever it needs of them must come from the
// recording.
TEST_P(RecordAndReplay, TheReplayPrintsTheRecordedRunsResultLines) {
  const Recorded& recorded = GetParam();
  const fs::path data = File("data");
  fs::create_directories(data);
  // The profile has to be in place before the recorded run starts, as that run reads it.
  if (recorded.savedProfile) test::WriteRaw(data / "PlayerData", SavedProfile());
  std::vector<std::string> args = {"--headless", "--data-dir", data.string(), "--record", File("run.replay").string()};
  args.insert(args.end(), recorded.args.begin(), recorded.args.end());
  const GameRun live = Dinoherd(args);
  ASSERT_EQ(live.code, std::optional<int>(0)) << live.err;
  ASSERT_NE(live.out.find("match 1 ("), std::string::npos) << live.out;
  if (recorded.savedProfile) {
    // Shows that the saved profile was really loaded; without this, two runs from a fresh profile
    // would agree just as well.
    ASSERT_NE(live.out.find("profile: score 4321"), std::string::npos) << live.out;
  }

  // Taken after the live run, which may save, and before the replay, so a difference later can
  // only come from the replay.
  const std::string profileAfter = test::ReadRaw(data / "PlayerData");
  const GameRun replayed = Dinoherd({"--replay", File("run.replay").string(), "--headless"});
  ASSERT_EQ(replayed.code, std::optional<int>(0)) << replayed.err;
  EXPECT_EQ(ResultLines(replayed.out), ResultLines(live.out));
  EXPECT_EQ(test::ReadRaw(data / "PlayerData"), profileAfter) << "the player's own saves are not the replay's";
  EXPECT_FALSE(fs::exists(Home())) << "a replay keeps to its scratch folder";
  EXPECT_TRUE(fs::is_empty(Temp())) << "and removes it";
}

// The second case stops at a frame limit, so a recording cut short is covered too. The names
// become part of the test names, where gtest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, RecordAndReplay,
                         ::testing::Values(Recorded{"TwoMatchesOfThree", {"--matches", "2", "--seed", "5"}, false},
                                           Recorded{"FromASavedProfileWithTuningCutShort",
                                                    {"--herds", "6", "--seed", "8", "--tuning", "moveSpeed=13",
                                                     "--tuning", "intervalTime=0.5", "--frames", "2400"},
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayRuns, TheCheckedInMatchesReplayAsRecorded) {
  const fs::path fixtures = fs::path(DINO_FIXTURES_DIR) / "replays";
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".replay") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const GameRun run = Dinoherd({"--replay", entry.path().string(), "--headless"});
    EXPECT_EQ(run.code, std::optional<int>(0)) << run.err;
    fs::path expected = entry.path();
    expected.replace_extension(".expected");
    // The whole output is compared here, without ResultLines, so the expected file must hold every
    // line the replay prints.
    EXPECT_EQ(run.out, test::ReadRaw(expected)) << "re-record with tests/fixtures/replays/record after a rule change";
    ++replayed;
  }
  // Guards against a loop that passes because it found nothing, and has to change when a fixture
  // is added or removed.
  EXPECT_EQ(replayed, 3) << "a win, an elimination and a ten-herd match";
}

/// A fixture changed as a person's editor would, the check sum made right again.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  // Changes the first occurrence only. The text to replace must be present, since a failed search
  // makes replace throw.
  text.replace(text.find(from), from.size(), to);
  // Points at the "e" of the end line, so the sum covers everything before it, including the
  // newline.
  const size_t end = text.rfind("\nend ") + 1;
  // Keeps the text through its last space and puts the new sum after it: "a\nend 5 old\n" becomes
  // "a\nend 5 " plus the sum of "a\n".
  return text.substr(0, text.rfind(' ') + 1) + dinoherd::ReplayChecksum(text.substr(0, end)) + "\n";
}

struct Refusal {
  const char* name;
  std::string text;
  const char* says;
};

// Apart from the truncated file, the bad files carry a correct check sum. They therefore get past
// the damage check and reach the refusal each is meant to show.
TEST_F(ReplayRuns, FilesThatCannotReplayAreRefusedInOneLineWithCodeTwo) {
  const std::string good = test::ReadRaw(fs::path(DINO_FIXTURES_DIR) / "replays" / "win.replay");
  ASSERT_FALSE(good.empty());
  // The searched text, quote and colon included, is 8 characters long, so this is where the digest
  // begins.
  const size_t content = good.find("\"sha256:") + 8;
  // Looking at the first digit guarantees a real change: a digest starting with 0 gets ones, any
  // other gets zeros.
  const std::string otherContent =
      Edited(good, good.substr(content, 8), good[content] == '0' ? "11111111" : "00000000");
  const std::vector<Refusal> cases = {
      {"damaged", good.substr(0, good.size() / 2), "cannot be replayed: damaged: it stops before its end line"},
      {"newer", Edited(good, "\"dinoherdReplay\":1", "\"dinoherdReplay\":2"),
       "cannot be replayed: it was written in replay format 2 by a newer dinoherd"},
      {"other tables", otherContent, "was recorded with other tables or scripts"},
  };
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    test::WriteRaw(File("refused.replay"), refusal.text);
    const GameRun run = Dinoherd({"--replay", File("refused.replay").string(), "--headless"});
    EXPECT_EQ(run.code, std::optional<int>(2));
    EXPECT_NE(run.err.find(refusal.says), std::string::npos) << run.err;
    // One newline means one line: the reason is not followed by further messages.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out.find("match "), std::string::npos) << "nothing was played: " << run.out;
  }
}

// The folder in the path is never created, so the recording cannot be opened. Empty standard
// output shows that the game stopped before printing any match.
TEST_F(ReplayRuns, ARecordingThatCannotBeWrittenIsToldBeforeThePlay) {
  const GameRun run = Dinoherd({"--headless", "--data-dir", File("data").string(), "--record",
                                (File("no-such-folder") / "run.replay").string()});
  EXPECT_EQ(run.code, std::optional<int>(2));
  EXPECT_NE(run.err.find("dinoherd: --record "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
