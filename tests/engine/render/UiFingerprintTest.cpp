// The UI is drawn again from last frame's quads only while nothing they are made from has changed:
// every change a screen makes must change the fingerprint, and an unchanged frame must not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "engine/render/UiFingerprint.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace {

// A small screen with one of each thing the fingerprint covers: a canvas holding a card and a
// button, a label on the card, and one immediate label. The pointers belong to objects in world's
// engine and are good only as long as it lives.
struct Screen {
  test::TestWorld world;
  engine::Canvas* canvas;
  engine::Image* card;
  engine::Text* label;
  engine::Button* button;

  Screen() {
    engine::Engine& engine = world.engine();
    canvas = engine.CreateObject("Canvas").AddComponent<engine::Canvas>();
    card = Widget("Card", canvas->gameObject()).AddComponent<engine::Image>();
    label = Widget("Label", card->gameObject()).AddComponent<engine::Text>();
    label->text = "开始游戏";
    button = Widget("Start", canvas->gameObject()).AddComponent<engine::Button>();
    button->gameObject().AddComponent<engine::Image>();
    world.engine().Get<engine::UISystem>().Gui().Label({{0, 0}, {80, 20}}, "60", {});
    // This sprite is gone when the constructor returns, yet the changes below read it back with
    // GetSprite, so the test relies on SetSprite not holding on to its address.
    engine::Sprite sprite{"panel", "Atlas/UIAtlas.png", {{0, 0}, {64, 64}}, 8.0f};
    card->SetSprite(&sprite);
  }

  engine::GameObject& Widget(const std::string& name, engine::GameObject& parent) {
    engine::GameObject& object = world.engine().CreateObject(name);
    object.transform().SetParent(&parent.transform(), false);
    object.AddComponent<engine::RectTransform>();
    return object;
  }

  // Gathers the root canvases afresh, so a canvas added by a change is counted, and uses a new
  // UiFingerprint each time, so two prints can differ only through the state they read. The glyph
  // generation is passed in by hand, as no glyph cache is involved.
  uint64_t Print(int glyphGeneration = 0) {
    std::vector<engine::Canvas*> canvases;
    auto& ui = world.engine().Get<engine::UISystem>();
    ui.RootCanvases(canvases);
    return engine::UiFingerprint().Of(world.engine().screen(), canvases, ui.Gui(), glyphGeneration);
  }
};

// One edit to a fresh Screen, with the name a failure is reported under.
struct Change {
  const char* what;
  std::function<void(Screen&)> make;
};

TEST(UiFingerprint, ChangesWithEveryChangeAWidgetMakesAndOnlyThen) {
  const auto& gui = [](Screen& s) -> engine::ImmediateGui& { return s.world.engine().Get<engine::UISystem>().Gui(); };
  // Starts a new frame first, which drops the label the constructor placed. The list again holds
  // exactly one label, so the print can't change merely because there are more of them.
  const auto relabel = [gui](Screen& s, const engine::Rect& rect, const char* text, const engine::GuiStyle& style) {
    gui(s).BeginFrame();
    gui(s).Label(rect, text, style);
  };
  // Each style departs from the default in a single field, so a field left out of the fingerprint
  // fails its own row.
  engine::GuiStyle small;
  small.fontSize = 12;
  engine::GuiStyle red;
  red.color = {1, 0, 0, 1};
  engine::GuiStyle centred;
  centred.alignment = engine::TextAnchor::MiddleCenter;
  // Each row changes one thing. The text "as long" has four characters of three bytes like the one
  // it replaces, 12 bytes in all, so a fingerprint of lengths alone would miss it.
  const Change changes[] = {
      {"a label's text", [](Screen& s) { s.label->text = "继续"; }},
      {"a label's text, as long", [](Screen& s) { s.label->text = "开始比赛"; }},
      {"a label's colour", [](Screen& s) { s.label->color.a = 0.5f; }},
      {"a label's size", [](Screen& s) { s.label->fontSize += 2; }},
      {"a label's alignment", [](Screen& s) { s.label->alignment = engine::TextAnchor::MiddleCenter; }},
      {"a label switched off", [](Screen& s) { s.label->SetEnabled(false); }},
      {"an image's colour", [](Screen& s) { s.card->color.r = 0.2f; }},
      {"an image's sprite", [](Screen& s) { s.card->SetSprite(nullptr); }},
      {"the sprite's place in its texture",
       [](Screen& s) {
         // Copies the current sprite and alters one field, leaving name, texture and border as
         // they were. The two rows after this do the same for the texture and the border.
         engine::Sprite other = *s.card->GetSprite();
         other.rect.max.x = 32;
         s.card->SetSprite(&other);
       }},
      {"the sprite's texture",
       [](Screen& s) {
         engine::Sprite other = *s.card->GetSprite();
         other.texture = "Atlas/Other.png";
         s.card->SetSprite(&other);
       }},
      {"the sprite's border",
       [](Screen& s) {
         engine::Sprite other = *s.card->GetSprite();
         other.border = 0.0f;
         s.card->SetSprite(&other);
       }},
      {"a widget moved",
       [](Screen& s) {
         s.label->transform().SetLocalPosition({3, 0, 0});
       }},
      {"a widget turned",
       [](Screen& s) {
         s.label->transform().SetLocalEulerAngles({0, 0, 10});
       }},
      {"a widget scaled by a tween",
       [](Screen& s) {
         s.card->transform().SetLocalScale({1.1f, 1.1f, 1});
       }},
      {"a widget resized", [](Screen& s) { s.card->GetComponent<engine::RectTransform>()->sizeDelta.x += 1; }},
      {"a widget re-anchored",
       [](Screen& s) {
         s.card->GetComponent<engine::RectTransform>()->anchorMax = {1, 1};
       }},
      {"a widget anchored from below",
       [](Screen& s) {
         s.card->GetComponent<engine::RectTransform>()->anchorMin = {0, 0};
       }},
      {"a widget's pivot",
       [](Screen& s) {
         s.card->GetComponent<engine::RectTransform>()->pivot = {0, 1};
       }},
      {"a widget hidden", [](Screen& s) { s.card->gameObject().SetActive(false); }},
      {"a button made inert", [](Screen& s) { s.button->interactable = false; }},
      {"the screen's size", [](Screen& s) { s.world.engine().screen().width = 600; }},
      {"the screen's place in the window", [](Screen& s) { s.world.engine().screen().x = 40; }},
      {"the canvas's reference size",
       [](Screen& s) {
         s.canvas->referenceResolution = {1080, 1920};
       }},
      {"a second canvas",
       [](Screen& s) { s.world.engine().CreateObject("Popup").AddComponent<engine::Canvas>()->sortingOrder = 3; }},
      {"a button pressed",
       [](Screen& s) {
         s.world.engine().input().PressTouch(
             0, glm::vec2(s.world.engine().screen().width, s.world.engine().screen().height) * 0.5f);
         s.world.Step();
         // The step has cleared the immediate labels, so the constructor's label is put back
         // exactly as it was. Without it the print would change because a label is missing, and
         // the row would pass even if presses were ignored.
         s.world.engine().Get<engine::UISystem>().Gui().Label({{0, 0}, {80, 20}}, "60", {});  // a frame clears them
         // A failed assert leaves only this function; the loop below still goes on to compare the
         // prints.
         ASSERT_TRUE(s.button->IsPressed()) << "the fixture's button sits in the middle of the screen";
       }},
      {"another immediate label",
       [gui](Screen& s) {
         // No BeginFrame here: the new label joins "60" in the same place, so the list grows to
         // two.
         gui(s).Label({{0, 0}, {80, 20}}, "61", {});
       }},
      {"an immediate label's text",
       [relabel](Screen& s) {
         relabel(s, {{0, 0}, {80, 20}}, "59", {});
       }},
      {"an immediate label's place",
       [relabel](Screen& s) {
         // Moves the rectangle up by 5 at both ends, so its size stays 80 by 20 and only the place
         // differs.
         relabel(s, {{0, 5}, {80, 25}}, "60", {});
       }},
      {"an immediate label's size",
       [relabel, small](Screen& s) {
         relabel(s, {{0, 0}, {80, 20}}, "60", small);
       }},
      {"an immediate label's colour",
       [relabel, red](Screen& s) {
         relabel(s, {{0, 0}, {80, 20}}, "60", red);
       }},
      {"an immediate label's alignment",
       [relabel, centred](Screen& s) {
         relabel(s, {{0, 0}, {80, 20}}, "60", centred);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // A new screen for each change, so that edits neither add up nor cancel out.
    Screen screen;
    const uint64_t before = screen.Print();
    // Printing twice before the edit shows that taking a print changes nothing itself; otherwise
    // the difference below would prove nothing.
    EXPECT_EQ(screen.Print(), before) << "nothing changed";
    change.make(screen);
    EXPECT_NE(screen.Print(), before);
  }
  Screen screen;
  // The same untouched screen is printed with two generations, so the generation alone must make
  // the difference.
  EXPECT_NE(screen.Print(1), screen.Print(0)) << "the glyph bitmap was emptied: the quads' glyph places are stale";
}

}  // namespace
