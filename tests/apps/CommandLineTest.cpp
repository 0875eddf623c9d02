#include <gtest/gtest.h>

#include <vector>

#include "common/TestWorld.h"
#include "dinoherd/CommandLine.h"
#include "dinoherd/GameHost.h"
#include "engine/assets/SceneManager.h"

namespace {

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

TEST(CommandLine, BadInputExitsWithCodeTwo) {
  const std::vector<std::vector<const char*>> cases = {
      {"--no-such-flag"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--log-level", "loud"}, {"stray"}};
  for (const auto& args : cases) {
    const auto parsed = Parse(args);
    EXPECT_FALSE(parsed.options) << args.front();
    EXPECT_EQ(parsed.exitCode, 2) << args.front();
  }
}

TEST(CommandLine, HelpExitsCleanly) {
  const auto parsed = Parse({"--help"});
  EXPECT_FALSE(parsed.options);
  EXPECT_EQ(parsed.exitCode, 0);
}

TEST(GameHost, HeadlessRunBootsIntoTheMainSceneAndExitsZero) {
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

}  // namespace
