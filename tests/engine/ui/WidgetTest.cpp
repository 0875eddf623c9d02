/*
 * Checks the parts widgets are built from: colour text, sprite atlases, images, templates read
 * from JSON, and labels drawn for one frame. Most tests feed text to a parser or to the object
 * loader, then read the resulting components back and look at the captured log. Bad input has to
 * give an empty result or a null and a log line that names the culprit. The template tests go
 * through the whole chain, from JSON through component fields and sprite lookup to the computed
 * rectangles.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UITestWorld.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Color.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"

namespace {

using engine::Color;

// Each pair of hex digits is one channel divided by 255, and a missing fourth pair means full
// opacity. In #00D23280 the last pair is 0x80, so alpha is 128 / 255.
TEST(ColorTest, HtmlColoursParse) {
  const struct {
    const char* text;
    Color expected;
  } cases[] = {
      {"#FFFFFF", {1, 1, 1, 1}},
      {"#B6C07B", {0xB6 / 255.0f, 0xC0 / 255.0f, 0x7B / 255.0f, 1}},
      {"#f30057", {0xF3 / 255.0f, 0, 0x57 / 255.0f, 1}},
      {"#00D23280", {0, 0xD2 / 255.0f, 0x32 / 255.0f, 0x80 / 255.0f}},
      {"#AaFf09", {0xAA / 255.0f, 1, 0x09 / 255.0f, 1}},  // the ends of the letter ranges, both cases
  };
  for (const auto& c : cases) {
    const auto color = Color::FromHtml(c.text);
    ASSERT_TRUE(color) << c.text;
    // Compared exactly, so the parser has to divide by 255 in the same way as the table does.
    EXPECT_EQ(*color, c.expected) << c.text;
  }
}

TEST(ColorTest, BadColourTextIsRefusedWithALogLine) {
  engine::LogCapture log;
  // Covers wrong lengths, a missing hash sign, and a bad character in the first or second digit of
  // a pair, in the alpha pair as well. Checking only one digit of each pair would let some of
  // these through.
  for (const char* text : {"", "#", "FFFFFF", "#FFF", "#FFFFF", "#GG0000", "#1G0000", "#G10000", "#FFFFFFAz",
                           "#12345678A", "#FF FF00", "red"}) {
    // Emptied for each text, so the count of 1 belongs to this text alone.
    log.Clear();
    EXPECT_FALSE(Color::FromHtml(text)) << '"' << text << '"';
    EXPECT_EQ(log.Count("colour \"" + std::string(text) + "\" is not #RRGGBB"), 1) << '"' << text << '"';
  }
}

TEST(SpriteAtlasTest, TheGameAtlasIndexesTheSpritesTheScreensName) {
  test::UITestWorld world;
  const engine::SpriteAtlas* atlas = world.ui().Atlas("Atlas/UIAtlas");
  ASSERT_NE(atlas, nullptr);
  for (const std::string name : {"kl-0", "kl-9", "bg-js-3", "bg-js-di", "1st", "2nd", "3rd", "Skin_Raptor"}) {
    EXPECT_NE(atlas->Find(name), nullptr) << name;
  }
  // The digit sprites stop at 9, and a name outside the index gives null without a nearest match.
  EXPECT_EQ(atlas->Find("kl-10"), nullptr);
  // The same address means the second request got the atlas already held, so sprite pointers taken
  // from it earlier still refer to the current one.
  EXPECT_EQ(world.ui().Atlas("Atlas/UIAtlas"), atlas) << "loaded once";
}

TEST(SpriteAtlasTest, MalformedIndexesGiveNothingAndOneLine) {
  engine::LogCapture log;
  // Each text breaks one rule, and the second column is a part of the log line expected for it. A
  // sprite is four numbers, or five with a border. The last text is cut off in the middle, and
  // there only the source name is looked for.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {R"({"sprites": {}})", "expected an object with a texture name"},
      {R"({"texture": 5, "sprites": {}})", "expected an object with a texture name"},
      {R"({"texture": "t", "sprites": []})", "expected \"sprites\""},
      {R"({"texture": "t", "sprites": {"a": [0, 0, 8]}})", "sprite \"a\": expected [x, y, width, height]"},
      {R"({"texture": "t", "sprites": {"a": [0, 0, -8, 8]}})", "sprite \"a\""},
      {R"({"texture": "t", "sprites": {"a": [0, 0, 8, 8, -2]}})", "sprite \"a\""},
      {R"({"texture": "t", "sprites": {"a": [0, 0, 8, 8, 2, 2]}})", "sprite \"a\""},
      {R"({"texture": )", "bad.json"},
  };
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_FALSE(engine::SpriteAtlas::Parse(c.text, "bad.json")) << c.text;
    // Exactly one line: a fault must be reported, but not again by each level of the parser.
    EXPECT_EQ(log.Count(c.line), 1) << c.text;
  }
  const auto good = engine::SpriteAtlas::Parse(
      R"({"texture": "t.png", "sprites": {"a": [8, 16, 32, 24], "b": [0, 0, 9, 9, 3]}})", "good");
  ASSERT_TRUE(good);
  // The array is x, y, width, height, so [8, 16, 32, 24] has its minimum at (8, 16) and a size of
  // 32 by 24.
  EXPECT_EQ(good->Find("a")->rect.min, glm::vec2(8, 16));
  EXPECT_EQ(good->Find("a")->Size(), glm::vec2(32, 24));
  EXPECT_EQ(good->Find("a")->texture, "t.png");
  // Without a fifth number the border is 0, while sprite b gives 3.
  EXPECT_EQ(good->Find("a")->border, 0.0f);
  EXPECT_EQ(good->Find("b")->border, 3.0f);
  // Zero width and height are accepted here, although a negative width is refused above.
  const auto empty = engine::SpriteAtlas::Parse(R"({"texture": "t.png", "sprites": {"dot": [4, 4, 0, 0]}})", "empty");
  ASSERT_TRUE(empty) << "a sprite of no size is a placeholder, not a fault";
  EXPECT_EQ(empty->Find("dot")->Size(), glm::vec2(0, 0));
}

TEST(ImageTest, SetNativeSizeTakesTheSpriteSize) {
  test::UITestWorld world;
  engine::Image& image = world.AddImage("Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}});
  EXPECT_TRUE(world.log().Lines().empty()) << "an image without a sprite name looks nothing up";
  image.SetNativeSize();
  EXPECT_EQ(image.Rect()->Size(), glm::vec2(10, 10)) << "no sprite: unchanged";

  const engine::Sprite* sprite = world.ui().Atlas("Atlas/UIAtlas")->Find("bg-js-di");
  ASSERT_NE(sprite, nullptr);
  // The sprite is set by pointer, and the image takes its name from it. Setting null clears both
  // the sprite and the name.
  image.SetSprite(sprite);
  image.SetNativeSize();
  EXPECT_EQ(image.Rect()->Size(), sprite->Size());
  EXPECT_EQ(image.SpriteName(), "bg-js-di");
  image.SetSprite(nullptr);
  EXPECT_EQ(image.GetSprite(), nullptr);
  EXPECT_EQ(image.SpriteName(), "");
}

// Loads one panel that uses each kind of widget and checks the fields and the layout that follows
// from them.
TEST(UIFileTest, TemplatesSetEveryWidgetField) {
  test::UITestWorld world;
  const auto doc = nlohmann::json::parse(R"({
    "name": "SettingPanel",
    "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
    "children": [
      {"name": "Version", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "anchoredPosition": [0, -40], "sizeDelta": [300, 60]},
        {"type": "Text", "text": "版本 1.0", "fontSize": 32, "color": "#FF9D44", "alignment": 4}]},
      {"name": "Close", "components": [
        {"type": "RectTransform", "sizeDelta": [80, 80]},
        {"type": "Image", "sprite": "kl-3", "color": "#FFFFFF80"},
        {"type": "Button", "interactable": false}]},
      {"name": "Music", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 40]},
        {"type": "Image", "raycastTarget": true},
        {"type": "Slider", "value": 0.6, "fillRect": {"ref": "Music/Fill", "component": "RectTransform"}}],
       "children": [{"name": "Fill", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [0, 0]}]}]}
    ]})");
  engine::GameObject* panel = engine::ObjectFile::Instantiate(world.engine(), doc, "inline panel");
  ASSERT_NE(panel, nullptr) << world.log().Lines().back().text;
  // The panel is built without a parent and stretches to fill whatever it hangs on, so the
  // rectangles checked below hold only once it is under the 720x1280 canvas.
  panel->transform().SetParent(&world.canvas().transform(), false);

  auto* version = panel->transform().Find("Version")->gameObject().GetComponent<engine::Text>();
  EXPECT_EQ(version->text, "版本 1.0");
  EXPECT_EQ(version->fontSize, 32);
  // The template gives the alignment as the number 4, which has to map to this value of the enum.
  EXPECT_EQ(version->alignment, engine::TextAnchor::MiddleCenter);
  EXPECT_EQ(version->color, *Color::FromHtml("#FF9D44"));
  const engine::Rect versionRect = version->Rect()->CanvasRect();
  // Anchor and pivot are both at the top middle, so the top edge is 40 below 1280.
  EXPECT_NEAR(versionRect.max.y, 1280 - 40, 1e-3f);
  // The middle is at 360 and half of the 300 width is 150, so the left edge is at 210.
  EXPECT_NEAR(versionRect.min.x, 210, 1e-3f);

  engine::GameObject& close = panel->transform().Find("Close")->gameObject();
  auto* image = close.GetComponent<engine::Image>();
  ASSERT_NE(image->GetSprite(), nullptr);
  EXPECT_EQ(image->GetSprite()->name, "kl-3");
  // The alpha pair of #FFFFFF80 is 0x80, which is 128.
  EXPECT_NEAR(image->color.a, 128 / 255.0f, 1e-6f);
  EXPECT_FALSE(close.GetComponent<engine::Button>()->interactable);

  auto* slider = panel->transform().Find("Music")->gameObject().GetComponent<engine::Slider>();
  EXPECT_FLOAT_EQ(slider->Value(), 0.6f);
  ASSERT_TRUE(slider->fillRect);
  // The value stands before the reference in the template, and the fill object is a child listed
  // after the components. The fill must still end at 0.6, whichever of them the loader handles
  // first.
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.6f);
}

// The two faults are treated differently: colour text that cannot be read fails the whole object,
// while an unknown sprite name is logged and the object is built without a sprite.
TEST(UIFileTest, ABadColourOrAMissingSpriteIsReported) {
  test::UITestWorld world;
  const auto badColour =
      nlohmann::json::parse(R"({"name": "Label", "components": [{"type": "Text", "color": "#12345"}]})");
  EXPECT_EQ(engine::ObjectFile::Instantiate(world.engine(), badColour, "inline label"), nullptr);
  // The message gives the source name and the path to the field inside the JSON, so the place can
  // be found in a large template.
  EXPECT_TRUE(world.log().Contains("inline label: /components/0/color: expected a colour"));

  const auto missing = nlohmann::json::parse(
      R"({"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "no-such"}]})");
  engine::GameObject* icon = engine::ObjectFile::Instantiate(world.engine(), missing, "inline icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetComponent<engine::Image>()->GetSprite(), nullptr);
  EXPECT_TRUE(world.log().Contains("image Icon: no sprite \"no-such\" in Atlas/UIAtlas"));
}

TEST(UIFileTest, AnEngineWithoutAUIBuildsCanvasesAndLeavesNamedSpritesUnresolved) {
  // Declared before the engine, so the folder is still there when the engine is destroyed at the
  // end of the test.
  test::TempDir data;
  engine::EngineOptions options;
  options.paths.dataDir = data.path();
  engine::Engine bare(options);
  // The plain engine gets the component types but no UI system, so templates with widgets can be
  // built while there is no atlas to look sprites up in.
  engine::RegisterUIComponents(bare.Install(std::make_unique<engine::ComponentRegistry>()));
  const auto doc = nlohmann::json::parse(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "kl-3"}]}]})");
  engine::GameObject* canvas = engine::ObjectFile::Instantiate(bare, doc, "inline canvas");
  ASSERT_NE(canvas, nullptr);
  const auto* image = canvas->transform().Find("Icon")->gameObject().GetComponent<engine::Image>();
  EXPECT_EQ(image->GetSprite(), nullptr);
  // The name from the template is kept although nothing could be looked up for it.
  EXPECT_EQ(image->SpriteName(), "kl-3");
}

// Labels are collected in call order until the next frame begins, so code that wants a label to
// stay has to ask for it again in each frame.
TEST(ImmediateGuiTest, LabelsLastOneFrame) {
  test::UITestWorld world;
  engine::ImmediateGui& gui = world.ui().Gui();
  const engine::GuiStyle red{50, {1, 0, 0, 1}, engine::TextAnchor::UpperLeft};
  gui.Label({{0, 100}, {200, 300}}, "59.94", red);
  // Added with a default style, to show that a second call appends and does not replace the first.
  gui.Label({{0, 0}, {10, 10}}, "second", {});
  ASSERT_EQ(gui.Labels().size(), 2u);
  EXPECT_EQ(gui.Labels()[0].text, "59.94");
  EXPECT_EQ(gui.Labels()[0].style.fontSize, 50);
  EXPECT_EQ(gui.Labels()[1].text, "second");

  world.Step();  // the events stage starts the frame empty
  EXPECT_TRUE(gui.Labels().empty());
  gui.Label({{0, 100}, {200, 300}}, "60.00", red);
  ASSERT_EQ(gui.Labels().size(), 1u);
  EXPECT_EQ(gui.Labels()[0].text, "60.00");
}

}  // namespace
