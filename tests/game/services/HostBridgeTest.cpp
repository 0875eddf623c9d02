/*
 * Follows events from game code to the Android host and the host's answers back. AdManager and
 * CollectInfoEvent hand named events to AndroidManager, which passes them to the installed
 * HostActivity; here that is a RecordingHost that keeps each event as a pair of name and parameter
 * text. An answer comes back as a message addressed to the object named AndroidManager, and ends
 * in the callback stored in adsAction. The fixture installs the host before it calls Init, and
 * puts the shared BuildSetting back after each test. Tests that need a world without a host, or
 * just the settings parser, build their own TestWorld.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/RecordingHost.h"
#include "common/TestWorld.h"
#include "services/AdManager.h"
#include "services/AndroidManager.h"
#include "services/BuildSetting.h"
#include "services/CollectInfoEvent.h"

namespace {

using Events = std::vector<std::pair<std::string, std::string>>;

class HostBridgeTest : public ::testing::Test {
 protected:
  // The host goes in before Init, because the bridge is expected to hold that same host in
  // androidJO afterwards. The cast is valid since the object created one line earlier is a
  // RecordingHost.
  void SetUp() override {
    host = &world.engine().Install<engine::HostActivity>(std::make_unique<test::RecordingHost>());
    recording = static_cast<test::RecordingHost*>(host);
    bridge = AndroidManager::Instance();
    bridge->Init();
    // This is a copy by value, so changes that a test makes to the shared instance don't touch it.
    saved = BuildSetting::Instance();
  }
  // Without this, an IsAdCallbackSuccess set by one test would decide how videos are answered in
  // the next one of the same process.
  void TearDown() override { BuildSetting::Instance() = saved; }

  // Declared first and so destroyed last. The pointers below own nothing: the host was handed to
  // the engine as a unique_ptr.
  test::TestWorld world;
  engine::HostActivity* host = nullptr;
  test::RecordingHost* recording = nullptr;
  AndroidManager* bridge = nullptr;
  BuildSetting saved;
};

TEST_F(HostBridgeTest, InitNamesTheObjectForTheHostsRepliesAndKeepsItAcrossScenes) {
  EXPECT_EQ(bridge->gameObject().name, "AndroidManager");
  EXPECT_TRUE(bridge->gameObject().IsPersistent());
  EXPECT_EQ(bridge->androidJO, host);
  bridge->Init();  // the panel manager calls it again
  // One line comes from the Init in SetUp and one from the call above.
  EXPECT_EQ(world.log().Count("Init AndroidManager"), 2);
  // Replies find their target by object name, so a repeated Init must not leave a second bridge
  // behind.
  EXPECT_EQ(world.engine().FindObjectsOfType<AndroidManager>().size(), 1u);
}

TEST_F(HostBridgeTest, AVideoIsGrantedOnlyByTheExactReplySuccessDeliveredAsAMessage) {
  // With the flag off, the request has to travel to the host. With it on, PlayerAD answers by
  // itself and none of the replies below would matter.
  BuildSetting::Instance().IsAdCallbackSuccess = false;
  struct Case {
    const char* reply;
    bool granted;
  };
  // The comparison is case-sensitive, so "success" counts as a refusal, just like an empty reply.
  for (const Case& c : {Case{"Success", true}, Case{"success", false}, Case{"Skipped", false}, Case{"", false}}) {
    // The optional tells "not called yet" apart from "called with false", which a plain bool could
    // not.
    std::optional<bool> result;
    AdManager::Instance()->PlayerAD(AdType::DoubleScore, [&result](bool ok) { result = ok; });
    EXPECT_EQ(recording->events.back(), (std::pair<std::string, std::string>{"Advertisement", "VideoAD"}));
    EXPECT_FALSE(result) << "no answer before the host replies";
    world.engine().SendMessage("AndroidManager", "AdsCallBack", c.reply);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(result) << c.reply;
    EXPECT_EQ(*result, c.granted) << c.reply;
    EXPECT_FALSE(bridge->adsAction) << "the slot is empty after a reply";
  }
}

TEST_F(HostBridgeTest, ASecondVideoRequestTakesTheOneReplyAndAStrayReplyIsIgnored) {
  int first = 0;
  int second = 0;
  bridge->ShowAds(AdType::SkinTry, [&first](bool) { ++first; });
  bridge->ShowAds(AdType::AddInitCount, [&second](bool) { ++second; });
  // The bridge has one slot for a waiting callback. The second ShowAds replaced the first
  // callback, which is dropped without being called; this reply empties the slot, so the next one
  // finds nothing to call and second stays at 1.
  bridge->AdsCallBack("Success");
  bridge->AdsCallBack("Success");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(HostBridgeTest, GrantedVideosNeverReachTheHost) {
  BuildSetting::Instance().IsAdCallbackSuccess = true;
  bool granted = false;
  AdManager::Instance()->PlayerAD(AdType::DoubleScore, [&granted](bool ok) { granted = ok; });
  EXPECT_TRUE(granted) << "called before PlayerAD returns";
  EXPECT_TRUE(recording->events.empty());
  EXPECT_TRUE(world.log().Contains("PlayerAD callback success DoubleScore"));
}

TEST_F(HostBridgeTest, BannersAndAnalyticsEventsCarryTheirNamesAndParameterTexts) {
  AdManager::Instance()->PlayerBannerAD(AdType::SettingPanel);
  CollectInfoEvent::SendEvent(CollectEventType::GameEnd);
  CollectInfoEvent::SendEvent(CollectEventType::SkinItemUseClick, {"skinId", "3"});
  CollectInfoEvent::SendEvent("Custom", {"a", "1", "b", "2"});
  // The order is the order of sending. Parameters are read in pairs: name and value are joined by
  // "-" and pairs by "|", so {"a", "1", "b", "2"} becomes "a-1|b-2", and no parameters give an
  // empty text.
  const Events expected = {
      {"Advertisement", "SettingPanel"}, {"GameEnd", ""}, {"SkinItemUseClick", "skinId-3"}, {"Custom", "a-1|b-2"}};
  EXPECT_EQ(recording->events, expected);
  // A name without a value keeps its dash and gets an empty value.
  EXPECT_EQ(CollectInfoEvent::ParamText({"odd"}), "odd-");
}

TEST_F(HostBridgeTest, EveryAnalyticsEventAndEveryScreensBannerGoesOutUnderItsOwnName) {
  const std::vector<std::pair<CollectEventType, const char*>> events = {
      {CollectEventType::LoadingStart, "LoadingStart"},
      {CollectEventType::LoadingEnd, "LoadingEnd"},
      {CollectEventType::MainPanelStartClick, "MainPanelStartClick"},
      {CollectEventType::GamePanelStartClick, "GamePanelStartClick"},
      {CollectEventType::GameEnd, "GameEnd"},
      {CollectEventType::DeadEnd, "DeadEnd"},
      {CollectEventType::SkinSelectEnter, "SkinSelectEnter"},
      {CollectEventType::SkinItemUseClick, "SkinItemUseClick"}};
  for (const auto& [type, name] : events) {
    CollectInfoEvent::SendEvent(type);
    EXPECT_EQ(recording->events.back(), (std::pair<std::string, std::string>{name, ""}));
  }
  const std::vector<std::pair<AdType, const char*>> banners = {
      {AdType::MainPanel, "MainPanel"},       {AdType::SkinSelectPanel, "SkinSelectPanel"},
      {AdType::SettingPanel, "SettingPanel"}, {AdType::GamePanel, "GamePanel"},
      {AdType::GameEndPanel, "GameEndPanel"}, {AdType::DeadPanel, "DeadPanel"},
      {AdType::UnLockPanel, "UnLockPanel"}};
  for (const auto& [type, name] : banners) {
    AdManager::Instance()->PlayerBannerAD(type);
    EXPECT_EQ(recording->events.back(), (std::pair<std::string, std::string>{"Advertisement", name}));
  }
  // The loops look just at the latest event, so an extra one sent before it would go unnoticed
  // there. The total, 8 + 7 = 15, rules that out.
  EXPECT_EQ(recording->events.size(), events.size() + banners.size());
}

TEST_F(HostBridgeTest, AHostThatRefusesIsLoggedAndTheVideoStaysPending) {
  // From here on the recording host behaves like one that lacks the method, which the bridge must
  // log and survive.
  recording->refuse = true;
  bool called = false;
  // The callback notes that it ran and ignores the outcome, since the test is about the request
  // staying in its slot.
  bridge->ShowAds(AdType::DoubleScore, [&called](bool) { called = true; });
  EXPECT_TRUE(world.log().Contains("host has no method SendEvent"));
  EXPECT_TRUE(bridge->adsAction) << "a later reply still reaches the screen that asked";
  bridge->AdsCallBack("Success");
  EXPECT_TRUE(called);
}

TEST(HostBridge, WithoutAHostEveryEventIsLoggedAsLostAndAVideoStaysPending) {
  test::TestWorld world;  // no host activity installed
  AndroidManager* bridge = AndroidManager::Instance();
  bridge->Init();
  CollectInfoEvent::SendEvent(CollectEventType::GameEnd);
  // The failed send must not clear the slot or answer the callback.
  bridge->ShowAds(AdType::DoubleScore, [](bool) {});
  EXPECT_EQ(world.log().Count("SendEvent GameEnd failed: no host activity"), 1);
  EXPECT_EQ(world.log().Count("SendEvent Advertisement failed: no host activity"), 1);
  EXPECT_TRUE(bridge->adsAction);
}

TEST(BuildSettingAsset, ReadsItsFieldsAndRefusesWrongTypesWithALineNamingWhy) {
  test::TestWorld world;
  BuildSetting read;
  ASSERT_TRUE(BuildSetting::Parse(
      R"({"versionCode": 7, "versionName": "2.1.0", "IsAdVersion": false, "IsAdCallbackSuccess": true})", read));
  EXPECT_EQ(read.versionCode, 7);
  EXPECT_EQ(read.versionName, "2.1.0");
  EXPECT_FALSE(read.IsAdVersion);
  EXPECT_TRUE(read.IsAdCallbackSuccess);
  // The log has to be empty here, because the loop below expects exactly one matching line per
  // case.
  EXPECT_TRUE(world.log().Lines().empty());
  struct Case {
    const char* text;
    const char* why;
  };
  // Each text breaks one rule: 1.5 is no whole number, 3000000000 is above 2147483647, the largest
  // 32-bit int, "yes" and 1 are no booleans, an unlisted field is refused, "[1]" is valid JSON but
  // no object, and "{" is no JSON.
  for (const Case& c : {Case{R"({"versionCode": 1.5})", "field \"versionCode\""},
                        Case{R"({"versionCode": 3000000000})", "field \"versionCode\""},
                        Case{R"({"IsAdVersion": "yes"})", "field \"IsAdVersion\""},
                        Case{R"({"IsAdCallbackSuccess": 1})", "field \"IsAdCallbackSuccess\""},
                        Case{R"({"Unknown": true})", "field \"Unknown\""}, Case{"[1]", "expected an object"},
                        Case{"{", "not valid JSON"}}) {
    BuildSetting out;
    EXPECT_FALSE(BuildSetting::Parse(c.text, out)) << c.text;
    EXPECT_EQ(world.log().Count(c.why), 1) << c.text;
    // Two cases name versionCode; without clearing, the second would count two lines.
    world.log().Clear();
  }
}

}  // namespace
