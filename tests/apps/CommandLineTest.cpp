/*
 * Checks the command line and the start of the game host. The parser tests pass argument lists
 * through Parse and look at the options, or at the exit code and the single line on stderr when
 * there are none. The host tests run headless for a few frames on a chosen data folder and look at
 * the exit code, the active scene and what was printed or left on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BundleHotFix/ReleaseSignature.h"
#include "common/TestWorld.h"
#include "dinoherd/CommandLine.h"
#include "dinoherd/GameHost.h"
#include "engine/assets/SceneManager.h"

namespace {

// Puts the program name in front, as argv[0], so the tests list only the flags. The pointers are
// not copied into strings here, so the texts behind them must live until the call returns.
dinoherd::ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "dinoherd");
  return dinoherd::ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsTheFlags) {
  const auto parsed =
      Parse({"--headless", "--frames", "12", "--seed", "7", "--data-dir", "/tmp/x", "--log-level", "error"});
  ASSERT_TRUE(parsed.options);
  EXPECT_TRUE(parsed.options->headless);
  EXPECT_EQ(parsed.options->frames, 12);
  EXPECT_EQ(parsed.options->seed, 7u);
  EXPECT_EQ(parsed.options->dataDir, "/tmp/x");
  EXPECT_EQ(parsed.options->logLevel, engine::LogLevel::Error);
}

// One refused command line and the exact stderr text expected for it.
struct BadInput {
  std::vector<const char*> args;
  const char* says;  // empty: any line will do
};

TEST(CommandLine, BadInputSaysWhatIsWrongInOneLineAndExitsWithCodeTwo) {
  // Numbers are refused for their form as well as their range: "ten" and "2.5" are not whole, 0 is
  // below the least, and 99999999999 does not fit in 32 bits. The later cases are flags that are
  // fine alone but refused together, such as --replay with --seed.
  const std::vector<BadInput> cases = {
      {{"--no-such-flag"}, ""},
      {{"stray"}, ""},
      {{"--frames", "ten"}, "dinoherd: --frames must be a whole number of 1 or more (see --help)\n"},
      {{"--frames", "0"}, "dinoherd: --frames must be a whole number of 1 or more (see --help)\n"},
      {{"--frames", "2.5"}, "dinoherd: --frames must be a whole number of 1 or more (see --help)\n"},
      {{"--frames", "99999999999"}, "dinoherd: --frames must be a whole number of 1 or more (see --help)\n"},
      {{"--matches", "-2"}, "dinoherd: --matches must be a whole number of 1 or more (see --help)\n"},
      {{"--herds", "11"}, "dinoherd: --herds must be a whole number from 1 to 10 (see --help)\n"},
      {{"--fps", "45"}, "dinoherd: --fps must be 30, 60, 120 or 0 (uncapped) (see --help)\n"},
      {{"--fps", "-60"}, "dinoherd: --fps must be 30, 60, 120 or 0 (uncapped) (see --help)\n"},
      {{"--fps", "240"}, "dinoherd: --fps must be 30, 60, 120 or 0 (uncapped) (see --help)\n"},
      {{"--seed", "x7"}, "dinoherd: --seed must be a whole number of 0 or more (see --help)\n"},
      {{"--log-level", "loud"}, "dinoherd: --log-level must be info, warn or error (see --help)\n"},
      {{"--ads", "maybe"}, "dinoherd: --ads must be success, fail or none (see --help)\n"},
      {{"--update-server", "ftp://host/"},
       "dinoherd: --update-server must be an http:// or https:// address (see --help)\n"},
      {{"--update-server", "/srv/release"},
       "dinoherd: --update-server must be an http:// or https:// address (see --help)\n"},
      {{"--dump-ui", "ui.jsonl"}, "dinoherd: --dump-ui needs --frames (see --help)\n"},
      {{"--panel", "MainPanel"},
       "dinoherd: --panel must be SkinSelectPanel, SettingPanel or GameEndPanel (see --help)\n"},
      {{"--panel", "SkinSelectPanel", "--autoplay"},
       "dinoherd: --panel is for a person at the window: not with --autoplay or --headless (see --help)\n"},
      {{"--update-key", "c2hvcnQ="},
       "dinoherd: --update-key must be a release public key (Base64 of 32 bytes, as in release.pub) (see --help)\n"},
      {{"--tuning", "moveSpeed=0"},
       "dinoherd: --tuning moveSpeed must be a positive number of at most 1000 (see --help)\n"},
      {{"--tuning", "intervalTime=-1"},
       "dinoherd: --tuning intervalTime must be a positive number of at most 3600 (see --help)\n"},
      {{"--tuning", "moveSpeed=fast"}, "dinoherd: --tuning moveSpeed must be a number, not \"fast\" (see --help)\n"},
      {{"--tuning", "moveSpeed"},
       "dinoherd: --tuning a tuning value is written NAME=VALUE, as moveSpeed=12 (see --help)\n"},
      {{"--tuning", "maxGenerateCount=2.5"},
       "dinoherd: --tuning maxGenerateCount must be a whole number from 0 to 100000 (see --help)\n"},
      {{"--tuning", "groupCount=4"},
       "dinoherd: --tuning the herd count is set with --herds, not as a tuning value (see --help)\n"},
      {{"--tuning", "speed=4"},
       "dinoherd: --tuning no tuning value is named \"speed\" (moveSpeed, maxGenerateCount, intervalTime) (see "
       "--help)\n"},
      {{"--replay", "a.replay", "--seed", "3"},
       "dinoherd: --replay plays the recorded run as it was; --seed cannot go with it (see --help)\n"},
      {{"--replay", "a.replay", "--record", "b.replay"},
       "dinoherd: --replay plays the recorded run as it was; --record cannot go with it (see --help)\n"},
      {{"--replay", "a.replay", "--tuning", "moveSpeed=3"},
       "dinoherd: --replay plays the recorded run as it was; --tuning cannot go with it (see --help)\n"},
      {{"--record", "a.replay", "--panel", "SettingPanel"},
       "dinoherd: --record cannot go with --panel: a screen opened from the command line is not part of a replay (see "
       "--help)\n"},
      {{"--record", "a.replay", "--update-server", "http://host/"},
       "dinoherd: --record cannot go with --update-server: an update's timing cannot be replayed (see --help)\n"},
  };
  for (const BadInput& c : cases) {
    // Names the case by its first two arguments, enough to find it in the table when an
    // expectation fails.
    SCOPED_TRACE(std::string(c.args.front()) + (c.args.size() > 1 ? std::string(" ") + c.args[1] : ""));
    testing::internal::CaptureStderr();
    const auto parsed = Parse(c.args);
    // The capture is ended before the expectations, so their own output cannot mix with the
    // parser's.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    if (*c.says) {
      EXPECT_EQ(said, c.says);
    }
    // Also holds for the cases without a fixed text: one line break means one complete line,
    // neither silence nor a longer usage text.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
  }
}

TEST(CommandLine, TuningValuesAddUpAndTheLastOfANameWins) {
  const auto parsed = Parse({"--tuning", "moveSpeed=12.5", "--tuning", "maxGenerateCount=0", "--tuning",
                             "intervalTime=0.25", "--tuning", "moveSpeed=14"});
  ASSERT_TRUE(parsed.options);
  // moveSpeed is given as 12.5 and then 14, and 14 stays; the values set in between are kept. The
  // 0 for maxGenerateCount is a real setting and must come through as one.
  EXPECT_EQ(parsed.options->tuning, (dinoherd::MatchTuning{14.0f, 0, 0.25f}));
  EXPECT_EQ(Parse({}).options->tuning, dinoherd::MatchTuning{}) << "nothing set over the scripts by default";
}

TEST(CommandLine, NumbersAtTheEndsOfTheirRangesAreTaken) {
  // 2147483647 is the largest 32-bit signed number, so --matches must be read without overflow; 1,
  // 10 and 0 are the limits named in the error messages of the bad cases.
  const auto parsed = Parse({"--frames", "1", "--matches", "2147483647", "--herds", "10", "--seed", "0"});
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->frames, 1);
  EXPECT_EQ(parsed.options->matches, 2147483647);
  EXPECT_EQ(parsed.options->herds, 10);
  EXPECT_EQ(parsed.options->seed, 0u);
}

TEST(CommandLine, TheWindowKeepsToSixtyFramesUnlessTold) {
  EXPECT_EQ(Parse({}).options->fps, 60);
  // 0 means uncapped and must come back as 0, not be replaced by the default of 60.
  for (const int fps : {0, 30, 60, 120}) {
    // Kept in a variable because Parse receives only a pointer to its characters.
    const std::string text = std::to_string(fps);
    EXPECT_EQ(Parse({"--fps", text.c_str()}).options->fps, fps);
  }
}

TEST(CommandLine, TheUpdateServerGetsItsClosingSlashAndTheKeyIsKept) {
  // A real key is generated because the parser checks the form of --update-key, as the bad cases
  // show, and would refuse a made-up word.
  const std::string key = BundleHotFix::ReleaseSignature::GenerateKeyPair()->publicKeyBase64;
  // With or without the closing slash the stored address is the same: one slash is added where it
  // is missing, and none where it is there.
  for (const char* server : {"http://127.0.0.1:8000/release", "http://127.0.0.1:8000/release/"}) {
    const auto parsed = Parse({"--update-server", server, "--update-key", key.c_str()});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->updateServer, "http://127.0.0.1:8000/release/");
    EXPECT_EQ(parsed.options->updateKey, key);
  }
  const auto plain = Parse({});
  ASSERT_TRUE(plain.options);
  // Without the flags both stay unset, which a caller can tell from an empty text.
  EXPECT_FALSE(plain.options->updateServer);
  EXPECT_FALSE(plain.options->updateKey);
}

TEST(CommandLine, HelpExitsCleanly) {
  const auto parsed = Parse({"--help"});
  // Help gives no options either, just like bad input; only the exit code, 0 instead of 2, tells
  // the two apart.
  EXPECT_FALSE(parsed.options);
  EXPECT_EQ(parsed.exitCode, 0);
}

TEST(GameHost, HeadlessRunBootsIntoTheMainSceneAndExitsZero) {
  // Declared before the host, so it is destroyed after it and the folder is still there while the
  // host shuts down.
  test::TempDir data;
  dinoherd::Options options;
  options.headless = true;
  options.frames = 30;
  options.dataDir = data.path().string();
  dinoherd::GameHost host(options);
  EXPECT_EQ(host.Run(), 0);
  EXPECT_EQ(host.engine().Get<::engine::SceneManager>().ActiveSceneName(), "MainScene");
  EXPECT_TRUE(std::filesystem::exists(data.path() / "dinoherd.log"));
}

// A folder that cannot hold the saves stops the game before it plays a frame.
TEST(GameHost, RefusesToStartWhenTheDataFolderCannotBeCreatedOrWritten) {
  test::TempDir temp;
  const std::filesystem::path file = temp.path() / "a-file";
  std::ofstream(file) << "not a folder";
  struct Case {
    std::filesystem::path folder;
    const char* reason;
  };
  // Three ways to fail: a folder below a plain file, a path that is itself a plain file, and /sys,
  // which exists on Linux but takes no new files, so it fails at writing and not at creating.
  for (const Case& c :
       {Case{file / "data", "cannot be created"}, Case{file, "cannot be created"}, Case{"/sys", "cannot be written"}}) {
    SCOPED_TRACE(c.folder.string());
    dinoherd::Options options;
    options.headless = true;
    options.frames = 30;
    options.dataDir = c.folder.string();
    // Capturing starts before the host is built, so the line is caught whether the constructor or
    // Run prints it.
    testing::internal::CaptureStderr();
    dinoherd::GameHost host(options);
    const int code = host.Run();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, 1);
    // rfind with position 0 tests only the start of the text. What follows the colon is left open,
    // and the whole output is shown on failure.
    EXPECT_EQ(said.rfind("dinoherd: the data folder " + c.folder.string() + " " + c.reason + ": ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(host.engine().Get<::engine::SceneManager>().ActiveSceneName(), "MainScene");
  }
}

}  // namespace
