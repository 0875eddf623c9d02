#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>

#include "common/TestWorld.h"
#include "dinoherd/DesktopHost.h"
#include "engine/io/AtomicFile.h"
#include "services/AndroidManager.h"
#include "services/BuildSetting.h"
#include "services/CollectInfoEvent.h"

namespace {

// Parses each line by itself, so a record broken over two lines or a blank line throws and fails
// the test. A file that cannot be read is reported and gives an empty list.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
  std::string text;
  EXPECT_TRUE(engine::ReadWholeFile(file, text));
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// How the host is set to answer and what the game's callback should then receive.
struct AnswerCase {
  dinoherd::AdsAnswer answer;
  std::optional<bool> granted;  // nothing: the host never answers
};

// Gives each case a readable name in the test's output instead of a number.
std::string AnswerName(const ::testing::TestParamInfo<AnswerCase>& info) {
  return dinoherd::AdsAnswerName(info.param.answer);
}

class DesktopHostAnswers : public ::testing::TestWithParam<AnswerCase> {};

// The order of the calls matters: the request is made between two events, so its own record has to
// be the second line of the file.
TEST_P(DesktopHostAnswers, EveryEventIsALineAndVideosAreAnsweredOnALaterFrame) {
  test::TestWorld world;
  const auto file = world.dataDir() / "analytics.jsonl";
  world.engine().Install<engine::HostActivity>(
      std::make_unique<dinoherd::DesktopHost>(world.engine(), file, GetParam().answer));
  AndroidManager::Instance()->Init();
  BuildSetting::Instance().IsAdCallbackSuccess = false;

  CollectInfoEvent::SendEvent(CollectEventType::LoadingStart);
  // Three states are needed: nothing means the callback has not run, which differs from an answer
  // of false.
  std::optional<bool> granted;
  AndroidManager::Instance()->ShowAds(AdType::DoubleScore, [&granted](bool ok) { granted = ok; });
  CollectInfoEvent::SendEvent(CollectEventType::SkinItemUseClick, {"skinId", "3"});
  // Tested before any frame is stepped, so an answer given inside ShowAds would fail here.
  EXPECT_FALSE(granted) << "the answer comes on the main thread between frames, not inside the request";
  world.Step(2);
  EXPECT_EQ(granted, GetParam().granted);

  const auto lines = Lines(file);
  // Three lines from two SendEvent calls: the video request is recorded as an event as well.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "LoadingStart");
  EXPECT_EQ(lines[0]["param"], "");
  EXPECT_EQ(lines[1]["event"], "Advertisement");
  EXPECT_EQ(lines[1]["param"], "VideoAD");
  // The two parts of the parameter are joined with a dash: "skinId" and "3" become "skinId-3".
  EXPECT_EQ(lines[2]["param"], "skinId-3");
  EXPECT_TRUE(lines[2]["time"].is_string());
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0) << "an event written is no failed call";
}

INSTANTIATE_TEST_SUITE_P(Ads, DesktopHostAnswers,
                         ::testing::Values(AnswerCase{dinoherd::AdsAnswer::Success, true},
                                           AnswerCase{dinoherd::AdsAnswer::Fail, false},
                                           AnswerCase{dinoherd::AdsAnswer::None, std::nullopt}),
                         AnswerName);

TEST(DesktopHost, APlayerAtTheWindowAnswersInTheOverlayAndTheAutopilotByTheCommandLine) {
  using dinoherd::AdsAnswer;
  // Only a window without autoplay gives Overlay, whatever --ads says. With autoplay, or without a
  // window, the --ads word decides.
  const struct {
    const char* ads;
    bool window;
    bool autoplay;
    AdsAnswer answer;
  } cases[] = {
      {"success", false, false, AdsAnswer::Success}, {"fail", false, false, AdsAnswer::Fail},
      {"none", false, false, AdsAnswer::None},       {"fail", false, true, AdsAnswer::Fail},
      {"fail", true, true, AdsAnswer::Fail},         {"none", true, true, AdsAnswer::None},
      {"success", true, true, AdsAnswer::Success},   {"fail", true, false, AdsAnswer::Overlay},
      {"success", true, false, AdsAnswer::Overlay},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dinoherd::ChooseAdsAnswer(c.ads, c.window, c.autoplay), c.answer)
        << c.ads << " window " << c.window << " autoplay " << c.autoplay;
  }
}

TEST(DesktopHost, AnUnwritableAnalyticsFileIsReportedAsAFailedCallAndTriedAgainAtTheNextEvent) {
  test::TestWorld world;
  // The folder is not created yet, so the first event cannot open its file.
  const auto folder = world.dataDir() / "no-such-folder";
  world.engine().Install<engine::HostActivity>(
      std::make_unique<dinoherd::DesktopHost>(world.engine(), folder / "analytics.jsonl", dinoherd::AdsAnswer::None));
  AndroidManager::Instance()->Init();
  CollectInfoEvent::SendEvent(CollectEventType::GameEnd);
  EXPECT_TRUE(world.log().Contains("SendEvent GameEnd: cannot open"));

  // Making the folder is all that changes; the same host must then succeed, so a failed open must
  // not be remembered.
  std::filesystem::create_directories(folder);
  CollectInfoEvent::SendEvent(CollectEventType::LoadingStart);
  const auto lines = Lines(folder / "analytics.jsonl");
  // One line only: the event that failed earlier is not written later.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "LoadingStart");
}

TEST(DesktopHost, AFullDiskIsReportedForEveryEventItLoses) {
  // On Linux this device reports a full disk for each write, which tests the write error apart
  // from the open error.
  const std::filesystem::path full = "/dev/full";  // takes an open, fails every write
  if (!std::filesystem::exists(full)) GTEST_SKIP() << "no /dev/full here";
  test::TestWorld world;
  world.engine().Install<engine::HostActivity>(
      std::make_unique<dinoherd::DesktopHost>(world.engine(), full, dinoherd::AdsAnswer::None));
  AndroidManager::Instance()->Init();
  CollectInfoEvent::SendEvent(CollectEventType::GameEnd);
  // A second event shows that the first failure does not silence later reports.
  CollectInfoEvent::SendEvent(CollectEventType::LoadingStart);
  EXPECT_TRUE(world.log().Contains("SendEvent GameEnd: cannot write /dev/full: No space left on device"));
  EXPECT_TRUE(world.log().Contains("SendEvent LoadingStart: cannot write /dev/full"));
}

TEST(DesktopHost, EventsAreAddedAfterThoseOfEarlierRuns) {
  test::TestWorld world;
  const auto file = world.dataDir() / "analytics.jsonl";
  // The earlier record ends with a line break, so the next one starts on a line of its own.
  ASSERT_TRUE(engine::WriteFileAtomically(file, "{\"event\":\"Earlier\",\"param\":\"\",\"time\":\"t\"}\n"));
  world.engine().Install<engine::HostActivity>(
      std::make_unique<dinoherd::DesktopHost>(world.engine(), file, dinoherd::AdsAnswer::None));
  AndroidManager::Instance()->Init();
  CollectInfoEvent::SendEvent(CollectEventType::GameEnd);
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "Earlier");
  EXPECT_EQ(lines[1]["event"], "GameEnd");
}

}  // namespace
