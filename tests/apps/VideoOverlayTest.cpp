/*
 * Plays rewarded videos on a DesktopHost that answers ad requests with its overlay, and checks
 * when the game gets its answer and which one. A request goes through AndroidManager to the host,
 * the overlay counts down five seconds, and the callback receives true after a full countdown or
 * false after a skip. A button filling the game's screen counts the taps that get past the
 * overlay. Time moves only when a test steps the world, so the countdown can be checked to the
 * frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "data/SettingData.h"
#include "dinoherd/DesktopHost.h"
#include "dinoherd/VideoOverlay.h"
#include "engine/assets/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "services/AndroidManager.h"
#include "services/CollectInfoEvent.h"

namespace {

// The test screen is 540x960; its centre lies on the game's button.
constexpr glm::vec2 kCentre{270, 480};

/// A desktop host with the overlay, a game screen whose button fills the screen, and the answers
/// the game was given.
class VideoOverlayTest : public ::testing::Test {
 protected:
  VideoOverlayTest() {
    auto host = std::make_unique<dinoherd::DesktopHost>(world.engine(), world.dataDir() / "analytics.jsonl",
                                                        dinoherd::AdsAnswer::Overlay);
    // The raw pointer is taken before the move, because Install receives the ownership; it is used
    // later to ask whether the overlay is open.
    host_ = host.get();
    world.engine().Install<engine::HostActivity>(std::move(host));
    AndroidManager::Instance()->Init();
    // Fixes the language, since the countdown texts expected in most tests here are the Chinese
    // ones.
    SettingData::Instance()->SetLanguage(LanguageType::Chinese);

    engine::GameObject& screen = world.engine().CreateObject("GameCanvas");
    screen.AddComponent<engine::Canvas>()->sortingOrder = 10;
    engine::GameObject& buttonObj = world.engine().CreateObject("GameButton");
    buttonObj.transform().SetParent(&screen.transform(), false);
    auto* rect = buttonObj.AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta stretch the button over its whole parent,
    // so a tap anywhere would reach it if nothing lay above.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    buttonObj.AddComponent<engine::Image>();
    buttonObj.AddComponent<engine::Button>()->onClick.AddListener([this] { ++gameClicks; });
  }

  // The settings live as long as the process; later tests find them as they were.
  ~VideoOverlayTest() override { SettingData::Instance()->SetLanguage(language_); }

  // The callback keeps a reference to answers, so the vector must still exist when the answer
  // comes. Collecting into a vector shows a missing or doubled answer as well as a wrong one.
  void RequestVideo(std::vector<bool>& answers) {
    AndroidManager::Instance()->ShowAds(AdType::DoubleScore, [&answers](bool ok) { answers.push_back(ok); });
  }
  // Press and release fall in separate frames, so the UI sees the touch go down and then up. A tap
  // therefore costs two frames, 2/60 s of any running countdown.
  void Tap(glm::vec2 pixel) {
    world.engine().input().PressTouch(0, pixel);
    world.Step();
    world.engine().input().ReleaseTouch(0);
    world.Step();
  }
  bool Showing() const { return host_->Overlay()->IsOpen(); }
  engine::GameObject* Part(const char* name) { return world.engine().Find(name); }
  std::string Countdown() { return Part("Countdown")->GetComponent<engine::Text>()->text; }
  // Read from the laid-out rectangle, so the video has to be showing when this is called.
  glm::vec2 SkipButton() { return Part("Skip")->GetComponent<engine::RectTransform>()->ScreenRect().Center(); }
  /// Canvases as high as the overlay's, shown or not.
  int OverlayCanvases() {
    int count = 0;
    for (const auto& obj : world.engine().Objects()) {
      const auto* canvas = obj->GetComponent<engine::Canvas>();
      // The condition adds 1 for a match and 0 otherwise; objects without a canvas are ruled out
      // before the pointer is read.
      count += canvas && canvas->sortingOrder == dinoherd::VideoOverlay::kSortingOrder;
    }
    return count;
  }

  test::TestWorld world;
  // Initialised before the constructor's body switches to Chinese, so it holds the language the
  // destructor has to restore.
  LanguageType language_ = SettingData::Instance()->Language();
  dinoherd::DesktopHost* host_ = nullptr;
  int gameClicks = 0;
};

TEST_F(VideoOverlayTest, TheVideoCoversTheScreenAndIsWatchedToTheReward) {
  Tap(kCentre);
  ASSERT_EQ(gameClicks, 1) << "the game's button takes a tap while no video shows";
  AndroidManager::Instance()->ShowBannerAds(AdType::GameEndPanel);
  CollectInfoEvent::SendEvent(CollectEventType::GameEnd);
  world.Step();
  EXPECT_FALSE(Showing()) << "banners and analytics show no video";

  std::vector<bool> answers;
  RequestVideo(answers);
  world.Step();
  ASSERT_TRUE(Showing());
  EXPECT_EQ(Countdown(), "广告 5");
  Tap(kCentre);
  EXPECT_EQ(gameClicks, 1) << "the video swallows the tap";

  // 1/60 s for the request's frame, 2/60 s for the tap.
  world.StepSeconds(1.0);
  EXPECT_EQ(Countdown(), "广告 4");
  // With the 3/60 s above, 0.05 + 1.0 + 3.9 = 4.95 s have passed, just short of the end; the next
  // 0.1 s brings it to 5.05 s.
  world.StepSeconds(3.9);
  EXPECT_TRUE(answers.empty()) << "not yet five seconds";
  EXPECT_TRUE(Showing());
  world.StepSeconds(0.1);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_FALSE(Showing());
  EXPECT_FALSE(Part("VideoOverlay")) << "the overlay is out of the way";

  // Longer than a whole video, so a countdown still running behind the closed overlay would show
  // up as a second answer.
  world.StepSeconds(6.0);
  EXPECT_EQ(answers.size(), 1u) << "one answer per video";
  Tap(kCentre);
  EXPECT_EQ(gameClicks, 2) << "the game's button works again";
}

TEST_F(VideoOverlayTest, SkippingClosesTheVideoWithoutTheReward) {
  std::vector<bool> answers;
  RequestVideo(answers);
  world.Step();
  ASSERT_TRUE(Showing());
  // Top right, inside the screen's safe margin of 40 canvas units (30 pixels here).
  const engine::Rect skip = Part("Skip")->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_GT(skip.min.x, kCentre.x);
  EXPECT_GT(skip.min.y, kCentre.y);
  // 40 canvas units are 30 pixels, so the button must end by x = 510 and y = 930; the 0.01 absorbs
  // float rounding.
  EXPECT_LE(skip.max.x, 540.0f - 30.0f + 0.01f);
  EXPECT_LE(skip.max.y, 960.0f - 30.0f + 0.01f);
  Tap(SkipButton());
  EXPECT_FALSE(Showing()) << "closed by the click";
  EXPECT_TRUE(answers.empty()) << "the host's answer arrives between frames";
  world.Step();
  EXPECT_EQ(answers, std::vector<bool>{false});
  // The tap on Skip must not fall through to the game's button, which lies under it as well.
  EXPECT_EQ(gameClicks, 0);

  world.StepSeconds(6.0);
  EXPECT_EQ(answers.size(), 1u) << "the skipped video's countdown gives no second answer";

  // A request between the click and its answer is told that answer; no second video starts.
  std::vector<bool> late;
  RequestVideo(answers);
  world.Step();
  Tap(SkipButton());
  // No frame runs between this request and the tap, whose answer is thus still on its way; late
  // must receive that false, not a reward after five more seconds.
  RequestVideo(late);
  world.StepSeconds(6.0);
  EXPECT_EQ(late, std::vector<bool>{false});
  EXPECT_FALSE(Showing());
  answers.clear();

  // The next video starts over at the full length, from its first drawn frame on.
  RequestVideo(answers);
  // Checked without a step in between: the overlay opens within the request itself, and no time
  // has been taken off the count yet.
  EXPECT_TRUE(Showing());
  EXPECT_EQ(Countdown(), "广告 5");
}

TEST_F(VideoOverlayTest, ASecondRequestWhileOneShowsGetsThatVideosOneAnswer) {
  std::vector<bool> first;
  std::vector<bool> second;
  RequestVideo(first);
  world.StepSeconds(2.0);
  RequestVideo(second);
  // About 2.02 s have passed, leaving 2.98 s, shown rounded up as 3. A restarted video would show
  // 5.
  world.Step();
  EXPECT_EQ(OverlayCanvases(), 1);
  EXPECT_EQ(Countdown(), "广告 3") << "the request did not start the video over";

  // Long enough for the rest of the first video and a whole second one, so an extra answer would
  // be caught.
  world.StepSeconds(10.0);
  EXPECT_TRUE(first.empty()) << "the second request took the pending callback";
  EXPECT_EQ(second, std::vector<bool>{true});
  EXPECT_EQ(OverlayCanvases(), 1) << "one overlay, reused";
}

TEST_F(VideoOverlayTest, AVideoOutlivesASceneLoadAndGoesWithItsHost) {
  std::vector<bool> answers;
  RequestVideo(answers);
  world.Step();
  ASSERT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("Boot").Loaded());
  world.Step(2);
  EXPECT_TRUE(Showing()) << "the host's screen is no part of the game's scene";
  world.StepSeconds(5.0);
  EXPECT_EQ(answers, std::vector<bool>{true});

  // This host is not installed in the engine but owned by the test, which can therefore destroy it
  // while its video is showing. The event is sent to it directly. The installed host's video has
  // ended by now, so the overlay found below is this one's.
  auto other = std::make_unique<dinoherd::DesktopHost>(world.engine(), world.dataDir() / "other.jsonl",
                                                       dinoherd::AdsAnswer::Overlay);
  std::string error;
  ASSERT_TRUE(other->SendEvent("Advertisement", "VideoAD", error)) << error;
  ASSERT_NE(Part("VideoOverlay"), nullptr);
  other.reset();
  // The lookup waits one frame so that the removal has taken effect.
  world.Step();
  EXPECT_EQ(Part("VideoOverlay"), nullptr) << "a host takes its overlay with it";
}

TEST_F(VideoOverlayTest, TheWordsFollowTheGamesLanguage) {
  // French stands for a language without words of its own here: it gets the English ones.
  const struct {
    LanguageType language;
    const char* countdown;
    const char* skip;
  } cases[] = {
      {LanguageType::Chinese, "广告 5", "跳过"},
      {LanguageType::English, "Video 5", "Skip"},
      {LanguageType::French, "Video 5", "Skip"},
  };
  for (const auto& c : cases) {
    SettingData::Instance()->SetLanguage(c.language);
    std::vector<bool> answers;
    RequestVideo(answers);
    world.Step();
    EXPECT_EQ(Countdown(), c.countdown);
    EXPECT_EQ(Part("Label")->GetComponent<engine::Text>()->text, c.skip);
    EXPECT_EQ(Part("Skip")->GetComponent<engine::Image>()->SpriteName(), "button");
    Tap(SkipButton());
    // Delivers the answer before the round ends. Otherwise the next request would join this video,
    // and the callback would be left with a reference to a vector that is gone.
    world.Step();
    EXPECT_EQ(answers, std::vector<bool>{false});
  }
}

}  // namespace
