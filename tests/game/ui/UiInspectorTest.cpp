// The UI inspector lists what a renderer would draw, where, in drawing order, as JSON lines.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "common/TestWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "ui/UiInspector.h"

namespace {

// A world with one canvas, on which each test builds its own widgets. The canvas is owned by the
// world, and the pointer is borrowed from it.
class UiInspectorTest : public ::testing::Test {
 protected:
  UiInspectorTest() {
    // At 360x640 one pixel is two canvas units, so a rectangle reported in pixels by mistake would
    // come out at half its size.
    world.engine().screen() = {360, 640, 0, 0};  // half the canvas's reference size
    canvas = world.engine().CreateObject("Canvas").AddComponent<engine::Canvas>();
  }
  /// A child of parent (the canvas when null) centred at pos, of size.
  engine::GameObject& Make(const char* name, glm::vec2 pos, glm::vec2 size, engine::GameObject* parent = nullptr) {
    // The position counts from the parent's centre. A card at (0, 100) of 400x200 on the 720x1280
    // canvas has its centre at (360, 740), and so runs from (160, 640) to (560, 840).
    engine::GameObject& object = world.engine().CreateObject(name);
    object.transform().SetParent(parent ? &parent->transform() : &canvas->transform(), false);
    auto* rect = object.AddComponent<engine::RectTransform>();
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(pos);
    return object;
  }
  engine::Text& Words(engine::GameObject& object, const char* text) {
    auto* t = object.AddComponent<engine::Text>();
    t->text = text;
    return *t;
  }

  test::TestWorld world;
  engine::Canvas* canvas = nullptr;
};

// Seven widgets are made on the canvas and three are drawn. Clear is fully transparent, Empty has
// no text, Inside has an inactive parent, and Off is a disabled component on an active object. The
// immediate label makes the fourth record.
TEST_F(UiInspectorTest, ListsWhatIsDrawnInDrawingOrderAndLeavesOutWhatIsNot) {
  engine::GameObject& card = Make("Card", {0, 100}, {400, 200});
  card.AddComponent<engine::Image>();
  Words(Make("Title", {0, 50}, {300, 60}, &card), "标题");
  Make("Clear", {0, 0}, {10, 10}).AddComponent<engine::Image>()->color.a = 0.0f;
  Words(Make("Empty", {0, 0}, {10, 10}), "");
  engine::GameObject& hidden = Make("Hidden", {0, 0}, {10, 10});
  Words(Make("Inside", {0, 0}, {10, 10}, &hidden), "never seen");
  hidden.SetActive(false);
  Words(Make("Off", {0, 0}, {10, 10}), "disabled").SetEnabled(false);
  Words(Make("Last", {-200, -500}, {100, 40}), "7");
  world.Step();
  // Added after the frame has run and just before the inspection, so that it is among the labels
  // when InspectUi reads them.
  world.engine().Get<engine::UISystem>().Gui().Label({{0, 620}, {60, 640}}, "59.94", {});

  const std::vector<WidgetRecord> widgets = InspectUi(world.engine());
  ASSERT_EQ(widgets.size(), 4u);
  EXPECT_EQ(widgets[0].kind, "Image");
  EXPECT_EQ(widgets[0].path, "Canvas/Card");
  EXPECT_EQ(widgets[0].rect.min, glm::vec2(160, 640));  // canvas units: 720x1280, origin lower-left
  EXPECT_EQ(widgets[0].rect.max, glm::vec2(560, 840));
  EXPECT_EQ(widgets[1].kind, "Text");
  EXPECT_EQ(widgets[1].name, "Title");
  EXPECT_EQ(widgets[1].path, "Canvas/Card/Title");
  EXPECT_EQ(widgets[1].text, "标题");
  EXPECT_EQ(widgets[2].path, "Canvas/Last");
  // Centre (360 - 200, 640 - 500) = (160, 140), less half of 100x40.
  EXPECT_EQ(widgets[2].rect.min, glm::vec2(110, 120));
  EXPECT_EQ(widgets[3].kind, "Label");
  EXPECT_EQ(widgets[3].text, "59.94");
  // The label's pixels run from the top-left corner, y down: the bottom 20 of 640 are 40 canvas units.
  EXPECT_EQ(widgets[3].rect.min, glm::vec2(0, 0));
  EXPECT_EQ(widgets[3].rect.max, glm::vec2(120, 40));
  EXPECT_GT(widgets[3].sortingOrder, widgets[2].sortingOrder) << "immediate labels draw over every canvas";
}

// Only Quote and Bytes give a line; Broken has a rectangle but nothing to draw.
TEST_F(UiInspectorTest, WritesOneJsonObjectALineAndAFolderThatIsNotThereIsAnError) {
  canvas->sortingOrder = 3;
  Words(Make("Quote", {0, 0}, {100, 40}), "say \"hi\"\nthere");
  Make("Broken", {0, 0}, {10, 10});
  Words(Make("Bytes", {0, 0}, {10, 10}), "\xFF ok");
  world.Step();
  const std::filesystem::path file = world.dataDir() / "ui.jsonl";
  std::string error;
  ASSERT_TRUE(DumpUi(world.engine(), file, error)) << error;
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  // parse throws on a line that is not complete JSON. The line break inside Quote's text must
  // therefore be written as an escape, or that object would be torn over two lines.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("text"), "say \"hi\"\nthere");
  EXPECT_EQ(lines[0].at("kind"), "Text");
  EXPECT_EQ(lines[0].at("name"), "Quote");
  EXPECT_EQ(lines[0].at("sortingOrder"), 3);
  // The order is left, bottom, right, top: a 100x40 box about the canvas centre (360, 640).
  EXPECT_EQ(lines[0].at("rect"), nlohmann::json({310, 620, 410, 660}));
  // A JSON string has to be valid UTF-8, and nlohmann's dump throws by default when it is not. The
  // single bad byte becomes U+FFFD and the rest of the text stays.
  EXPECT_EQ(lines[1].at("text"), "\xEF\xBF\xBD ok") << "broken UTF-8 is replaced, the line still written";

  EXPECT_FALSE(DumpUi(world.engine(), world.dataDir() / "missing" / "ui.jsonl", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
