/*
 * Checks how the engine hands a message to an object found by name. Listener writes down each
 * delivery as message(argument), so its list shows whether a component was reached, how often and
 * with what. The return value and the captured log show whether there was a receiver.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestWorld.h"

namespace {

class Listener : public engine::Component {
 public:
  std::vector<std::string> heard;
  void OnMessage(std::string_view message, const std::string& argument) override {
    heard.push_back(std::string(message) + "(" + argument + ")");
  }
};

TEST(SendMessage, ReachesEveryActiveComponentOfTheFirstActiveObjectWithThatName) {
  test::TestWorld world;
  engine::Engine& engine = world.engine();
  // Created first and under the same name, so a lookup that ignored the active state would stop
  // here and miss the target.
  engine::GameObject& hidden = engine.CreateObject("AndroidManager");
  Listener* hiddenListener = hidden.AddComponent<Listener>();
  hidden.SetActive(false);
  engine::GameObject& target = engine.CreateObject("AndroidManager");
  Listener* first = target.AddComponent<Listener>();
  Listener* second = target.AddComponent<Listener>();
  Listener* disabled = target.AddComponent<Listener>();
  disabled->SetEnabled(false);

  EXPECT_TRUE(engine.SendMessage("AndroidManager", "AdsCallBack", "Success"));

  const std::vector<std::string> once = {"AdsCallBack(Success)"};
  EXPECT_EQ(first->heard, once);
  EXPECT_EQ(second->heard, once);
  EXPECT_TRUE(disabled->heard.empty());
  EXPECT_TRUE(hiddenListener->heard.empty());
}

TEST(SendMessage, WithoutAReceiverWarnsAndReportsFalse) {
  test::TestWorld world;
  EXPECT_FALSE(world.engine().SendMessage("Nobody", "AdsCallBack", "Success"));
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(world.log().Contains("Nobody"));
}

}  // namespace
