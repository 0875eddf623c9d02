/*
 * Drives the UI's pointer handling with simulated touches and mouse input, one engine frame at a
 * time, and checks what the widgets and gameplay each get to see. A test sets input, a step of the
 * world lets the UI hit-test it and hand it to a widget, and listeners plus a gameplay component
 * record what came through. Both fixtures build their widgets in the constructor and keep plain
 * pointers into the world's engine. Input reaches the widgets at a step, so the number of steps
 * between two checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UITestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

using test::RectLayout;

// Screen 540x960: one canvas unit is 0.75 pixels, the canvas centre is pixel (270, 480).
constexpr glm::vec2 kCentre{270, 480};
// Lies on the backdrop but far from the button, whose 200x100 units cover pixels 195..345 by
// 442.5..517.5.
constexpr glm::vec2 kCorner{5, 5};

/// What gameplay reading the touches and the mouse saw, frame by frame.
class DragReader : public engine::Component {
 public:
  // One entry per visible touch per frame, so a press, a drag and a release that reach gameplay
  // leave three entries.
  std::vector<engine::TouchPhase> phases;
  int mouseDowns = 0;
  // Reads the input as gameplay would. The UI has to claim a press before this runs in the same
  // frame, otherwise the Began phase or the button-down would be recorded here.
  void Update() override {
    const engine::Input& input = gameObject().engine().input();
    for (int i = 0; i < input.TouchCount(); ++i) phases.push_back(input.GetTouch(i).phase);
    if (input.GetMouseButtonDown(0)) ++mouseDowns;
  }
};

class PointerTest : public ::testing::Test {
 protected:
  /// A full-screen backdrop and a 200x100 button in the middle of the canvas.
  PointerTest() {
    backdrop = &world.AddImage("Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    buttonImage = &world.AddImage("Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    // The button sits on the image's own object: the image is what the hit test finds, and the
    // button is what reacts to the press.
    button = buttonImage->gameObject().AddComponent<engine::Button>();
    // Two listeners with different words let a test check both that each one ran and in which
    // order.
    button->onClick.AddListener([this] { clicks.push_back("first"); });
    button->onClick.AddListener([this] { clicks.push_back("second"); });
    reader = world.engine().CreateObject("Steering").AddComponent<DragReader>();
  }

  // Its engine holds the objects behind the pointers below, so they are good only while the world
  // lives and the object has not been destroyed.
  test::UITestWorld world;
  engine::Image* backdrop = nullptr;
  engine::Image* buttonImage = nullptr;
  engine::Button* button = nullptr;
  DragReader* reader = nullptr;
  // Collects the words of the listeners across a whole test. It is not emptied between gestures
  // unless the test does so, which is why some checks expect a running total.
  std::vector<std::string> clicks;
};

TEST_F(PointerTest, TheTopmostActiveRaycastTargetIsHit) {
  EXPECT_EQ(world.ui().HitTest(kCentre), buttonImage);
  EXPECT_EQ(world.ui().HitTest(kCorner), backdrop);

  // A later sibling draws on top; a child draws over its parent.
  engine::Image& cover = world.AddImage("Cover", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
  EXPECT_EQ(world.ui().HitTest(kCentre), &cover);
  // The badge hangs on the backdrop's lower left corner and covers 20 units, which is 15 pixels,
  // so pixel (2, 2) is inside it.
  engine::Image& badge = world.AddImage("Badge", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 20}}, &backdrop->gameObject());
  EXPECT_EQ(world.ui().HitTest({2, 2}), &badge);

  // Each entry takes the cover out of the hit test in a different way and then undoes it, so the
  // three conditions are checked separately and the next entry starts from a visible cover.
  const struct {
    const char* how;
    void (*hide)(engine::Image&);
    void (*show)(engine::Image&);
  } ignored[] = {
      {"inactive", [](engine::Image& i) { i.gameObject().SetActive(false); },
       [](engine::Image& i) { i.gameObject().SetActive(true); }},
      {"disabled", [](engine::Image& i) { i.SetEnabled(false); }, [](engine::Image& i) { i.SetEnabled(true); }},
      {"not a raycast target", [](engine::Image& i) { i.raycastTarget = false; },
       [](engine::Image& i) { i.raycastTarget = true; }},
  };
  for (const auto& c : ignored) {
    c.hide(cover);
    // With the cover ignored the search must go on to the next widget below, not stop with no hit.
    EXPECT_EQ(world.ui().HitTest(kCentre), buttonImage) << c.how;
    c.show(cover);
    EXPECT_EQ(world.ui().HitTest(kCentre), &cover) << c.how;
  }

  // An inactive parent hides its whole subtree; a label lets the pointer through by default.
  backdrop->gameObject().SetActive(false);
  // Nothing else covers this pixel, so a null result shows that the badge went away together with
  // its parent.
  EXPECT_EQ(world.ui().HitTest({2, 2}), nullptr);
  backdrop->gameObject().SetActive(true);
  auto* label = world.AddRect("Label", {}).gameObject().AddComponent<engine::Text>();
  EXPECT_FALSE(label->raycastTarget);
  // The label is the newest object and lies over the centre too, yet the cover is still found
  // because the text does not take the pointer.
  EXPECT_EQ(world.ui().HitTest(kCentre), &cover);
}

TEST_F(PointerTest, AHigherSortingOrderCanvasIsOnTop) {
  engine::GameObject& popupObj = world.engine().CreateObject("PopupCanvas");
  auto* popup = popupObj.AddComponent<engine::Canvas>();
  popup->sortingOrder = 5;
  engine::Image& sheet = world.AddImage("Sheet", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &popupObj);
  EXPECT_EQ(world.ui().HitTest(kCentre), &sheet);
  // Only the order number changes here, with no step in between, so the hit test has to read the
  // current value and not one kept from an earlier frame.
  popup->sortingOrder = -1;
  EXPECT_EQ(world.ui().HitTest(kCentre), buttonImage);

  // A canvas inside another belongs to the outer tree and is no root of its own.
  auto* nested = buttonImage->gameObject().AddComponent<engine::Canvas>();
  EXPECT_FALSE(nested->IsRoot());
  EXPECT_TRUE(popup->IsRoot());
  std::vector<engine::Canvas*> roots;
  world.ui().RootCanvases(roots);
  // Roots are listed from the lowest order to the highest. The popup comes first with -1 although
  // it was created after the main canvas, and the nested canvas is absent.
  EXPECT_EQ(roots, (std::vector<engine::Canvas*>{popup, &world.canvas()}));
}

TEST_F(PointerTest, APressAndReleaseOnTheButtonClicksEverySubscriberInOrder) {
  world.Press(kCentre);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(world.ui().IsPointerOverUI());
  EXPECT_TRUE(clicks.empty()) << "the click comes with the release";
  world.Release();
  EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(button->IsPressed());
  // The pointer is checked one frame after the release, when the finger is gone from the screen.
  world.Step();
  EXPECT_FALSE(world.ui().IsPointerOverUI());
}

TEST_F(PointerTest, ASubscriberAddedByAClickRunsFromTheNextClick) {
  // Enough of them that a list which moves its entries would move the subscriber that is running.
  button->onClick.AddListener([this] {
    // First click: this makes three entries, so the body goes on, adds its listeners and writes a
    // fourth. Second click: the list already holds seven here, so it returns early and adds no
    // more.
    clicks.push_back("adder");
    if (clicks.size() > 3) return;
    for (int i = 0; i < 40; ++i)
      button->onClick.AddListener([this, i] {
        // Forty listeners are added but only the first writes, which keeps the expected list short
        // while still making the list of listeners grow a lot.
        if (i == 0) clicks.push_back("added");
      });
    // Runs after the additions and goes through the captured this, so it would fail if the running
    // listener had been moved or freed by them.
    clicks.push_back("adder still");
  });
  world.Press(kCentre);
  world.Release();
  world.Press(kCentre);
  world.Release();
  EXPECT_EQ(clicks,
            (std::vector<std::string>{"first", "second", "adder", "adder still", "first", "second", "adder", "added"}));
}

TEST_F(PointerTest, OnlyAPressAndReleaseBothOnTheButtonClick) {
  world.Press(kCentre);
  world.Drag(kCorner);
  world.Release();
  EXPECT_TRUE(clicks.empty()) << "released off the button";

  world.Press(kCorner);
  // The finger enters the button only after the press, and a widget that did not get the press
  // must not click on the release.
  world.Drag(kCentre);
  world.Release();
  EXPECT_TRUE(clicks.empty()) << "pressed off the button";

  world.Press(kCentre);
  // The second argument ends the touch as canceled. The finger is still over the button, so only
  // the cancel keeps the click from happening.
  world.engine().input().ReleaseTouch(0, true);
  world.Step();
  EXPECT_TRUE(clicks.empty()) << "canceled";
  EXPECT_FALSE(button->IsPressed());

  button->interactable = false;
  world.Tap(kCentre);
  EXPECT_TRUE(clicks.empty()) << "not interactable";
  button->interactable = true;
  world.Tap(kCentre);
  // The list was never cleared, so exactly two entries also prove that none of the gestures above
  // added one late.
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(PointerTest, APressOnAWidgetNeverReachesTheDragInput) {
  world.Press(kCentre);
  // 40 pixels to the right is x 310, still inside the button, whose right edge is at 345.
  world.Drag(kCentre + glm::vec2(40, 0));
  world.Release();
  // One more frame gives a late Ended phase the chance to show up before the check.
  world.Step();
  EXPECT_TRUE(reader->phases.empty()) << "steering saw a touch that began on the button";

  // Even a widget that is not interactable keeps the touch from what lies below.
  button->interactable = false;
  world.Tap(kCentre);
  EXPECT_TRUE(reader->phases.empty());

  // A press where no widget takes the pointer steers as before.
  backdrop->raycastTarget = false;
  world.Press(kCorner);
  world.Drag(kCorner + glm::vec2(50, 50));
  world.Release();
  EXPECT_EQ(reader->phases, (std::vector<engine::TouchPhase>{engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                                             engine::TouchPhase::Ended}));
  EXPECT_FALSE(world.ui().IsPointerOverUI());
}

TEST_F(PointerTest, TheMouseClicksAndIsClaimedLikeATouch) {
  engine::Input& input = world.engine().input();
  input.SetMousePosition(kCentre);
  input.SetMouseButton(0, true);
  world.Step();
  // The button was set down above, but once the UI has claimed the press, gameplay reads it as up.
  EXPECT_FALSE(input.GetMouseButton(0));
  input.SetMouseButton(0, false);
  world.Step();
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_EQ(reader->mouseDowns, 0);

  backdrop->raycastTarget = false;
  input.SetMousePosition(kCorner);
  input.SetMouseButton(0, true);
  world.Step();
  EXPECT_EQ(reader->mouseDowns, 1) << "a press on the arena reaches gameplay";
}

TEST_F(PointerTest, AMouseReleasedAndPressedAgainWithinOneFrameClicksTwice) {
  engine::Input& input = world.engine().input();
  input.SetMousePosition(kCentre);
  input.SetMouseButton(0, true);
  world.Step();
  input.SetMouseButton(0, false);  // a quick second tap: up and down again before the next frame
  input.SetMouseButton(0, true);
  world.Step();
  // The release and the new press came between the same two frames. The UI handles the release in
  // this frame and the press in the next one, so there is one click so far and the button is held
  // only after another step.
  EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second"}));
  world.Step();
  EXPECT_TRUE(button->IsPressed()) << "the second press holds the button";
  EXPECT_FALSE(input.GetMouseButton(0)) << "and is the widget's, not gameplay's";
  input.SetMouseButton(0, false);
  world.Step();
  EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second", "first", "second"}));
  EXPECT_EQ(reader->mouseDowns, 0);
}

TEST_F(PointerTest, ATouchElsewhereLeavesAHeldMousePressAlone) {
  engine::Input& input = world.engine().input();
  input.SetMousePosition(kCentre);
  input.SetMouseButton(0, true);
  world.Step();
  // A finger other than 0, pressed on the backdrop while the mouse is down. Its end must release
  // only what that finger pressed.
  input.PressTouch(3, kCorner);
  world.Step();
  input.ReleaseTouch(3);
  world.Step();
  world.Step();
  EXPECT_TRUE(button->IsPressed()) << "the mouse still holds the button";
  input.SetMouseButton(0, false);
  world.Step();
  EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second"}));
}

// The window reports a held left button both as the mouse and as touch finger 0.
TEST_F(PointerTest, AMousePressAlsoReportedAsATouchClicksOnce) {
  engine::Input& input = world.engine().input();
  // The centre checks that two reports give one click, and the corner that they give none when the
  // press lands on the backdrop.
  for (const glm::vec2 place : {kCentre, kCorner}) {
    clicks.clear();
    reader->mouseDowns = 0;
    input.SetMousePosition(place);
    input.SetMouseButton(0, true);
    input.PressTouch(0, place);
    world.Step();
    input.SetMouseButton(0, false);
    input.ReleaseTouch(0);
    world.Step();
    // An extra frame, so that a second click from the other report would be in the list before it
    // is checked.
    world.Step();
    if (place == kCentre) {
      EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second"})) << "one click, not one per report";
      EXPECT_EQ(reader->mouseDowns, 0) << "the UI's press is the mouse's too";
    } else {
      EXPECT_TRUE(clicks.empty());
    }
  }
}

TEST_F(PointerTest, AWidgetDestroyedWhilePressedIsReleasedQuietly) {
  world.Press(kCentre);
  // The button pointer must not be used from here on, since its object goes away while the finger
  // is still down.
  world.engine().Destroy(button->gameObject());
  world.Step();
  world.Release();
  EXPECT_TRUE(clicks.empty());
  // The touch stays claimed after its widget is gone. Gameplay must not suddenly see a finger
  // whose press it was never shown.
  EXPECT_TRUE(reader->phases.empty());
}

TEST_F(PointerTest, AFingerThatVanishesWithoutAnEndReleasesItsWidgetWithoutAClick) {
  engine::Input& input = world.engine().input();
  // Finger 0 goes down first and rests on the backdrop, so that finger 1, which holds the button,
  // is the one dropped below.
  input.PressTouch(0, kCorner);
  input.PressTouch(1, kCentre);
  world.Step();
  ASSERT_TRUE(button->IsPressed());
  input.multiTouchEnabled = false;  // from now on only the first finger is reported
  world.Step();
  EXPECT_FALSE(button->IsPressed());
  input.multiTouchEnabled = true;
  // Both fingers lift with touch reports back on. The button lost its press earlier, so the lift
  // of finger 1 over it must not count as a click.
  input.ReleaseTouch(1);
  input.ReleaseTouch(0);
  world.Step();
  world.Step();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(PointerTest, AUISystemThatGoesLeavesTheFrame) {
  // A second UI system on the same engine, alive for one frame and then destroyed. The frames
  // after that must not call into it, and the world's own system must still deliver one click.
  auto extra = std::make_unique<engine::UISystem>(world.engine());
  world.Step();
  extra.reset();
  world.Press(kCentre);
  world.Release();
  EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second"}));
}

// Slider fixture whose listener stores each notification, so tests can count calls as well as read
// values.
class SliderTest : public ::testing::Test {
 protected:
  /// A 400x40 slider centred on the canvas: canvas x 160..560, pixels 120..420.
  SliderTest() {
    engine::Image& track = world.AddImage("Music", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40}});
    // The fill starts with no width at the track's left edge. The slider moves its right anchor,
    // so at value 0.25 it is 0.25 * 400 = 100 units wide.
    fill = &world.AddRect("Fill", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}}, &track.gameObject());
    slider = track.gameObject().AddComponent<engine::Slider>();
    slider->fillRect = fill;
    slider->onValueChanged.AddListener([this](engine::Slider& s) { seen.push_back({&s, s.Value()}); });
  }

  struct Seen {
    // The slider handed to the listener, compared by address with the one that was moved.
    engine::Slider* slider;
    // Read inside the callback, which shows that the new value is already stored when listeners
    // run.
    float value;
  };

  test::UITestWorld world;
  engine::RectTransform* fill = nullptr;
  engine::Slider* slider = nullptr;
  std::vector<Seen> seen;
};

TEST_F(SliderTest, PressAndDragSetTheValueClampedAndNotifyWithTheSlider) {
  // Pixel 195 is 75 into a track 300 pixels wide, hence 0.25. A press alone sets the value,
  // without a drag.
  world.Press({120 + 300 * 0.25f, 480});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].slider, slider);
  EXPECT_NEAR(seen[0].value, 0.25f, 1e-4f);
  EXPECT_NEAR(fill->CanvasRect().max.x, 160 + 100, 1e-3f) << "the fill follows the value";

  world.Drag({530, 480});  // past the right end
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
  world.Drag({535, 480});  // still past it: no change, no call
  world.Release();
  // One call for the press and one for reaching 1. The drag from 530 to 535 clamps to the same 1
  // and adds none.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(SliderTest, TheMouseDragsItToo) {
  engine::Input& input = world.engine().input();
  // Exactly the left edge of the track. It has to count as a hit, or the slider would not be held
  // and the move below would do nothing.
  input.SetMousePosition({120, 480});
  input.SetMouseButton(0, true);
  world.Step();
  // Pixel 345 is 225 of 300, so 0.75. The track is only 30 pixels high, from 465 to 495, so at 600
  // the slider follows because it is held, not because it is hit.
  input.SetMousePosition({120 + 300 * 0.75f, 600});  // off the track vertically still drags
  world.Step();
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
  input.SetMouseButton(0, false);
  world.Step();
  input.SetMousePosition({120, 480});
  world.Step();
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f) << "moving without the button changes nothing";
}

TEST_F(SliderTest, ValuesFromCodeAreClampedAndOnlyChangesNotify) {
  const struct {
    float in;
    float stored;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
  for (const auto& c : cases) {
    slider->SetValue(c.in);
    EXPECT_FLOAT_EQ(slider->Value(), c.stored) << c.in;
  }
  // Each of the three values differs from the one stored before it, so each gives one call,
  // including the two that were clamped.
  EXPECT_EQ(seen.size(), 3u);
  slider->SetValue(0.4f);
  EXPECT_EQ(seen.size(), 3u) << "the same value again";
  slider->SetValueWithoutNotify(0.9f);
  EXPECT_FLOAT_EQ(slider->Value(), 0.9f);
  EXPECT_EQ(seen.size(), 3u);

  // A NaN slips through ordinary range comparisons and differs from any stored value, so it needs
  // a refusal of its own. The value set before it must survive.
  slider->SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider->Value(), 0.9f);
  EXPECT_TRUE(world.log().Contains("slider Music: value nan refused"));
  EXPECT_EQ(seen.size(), 3u) << "a refused value notifies no one";
}

TEST_F(SliderTest, TheFillAndHandleMoveWithTheValueInTheSameFrame) {
  // With a centred pivot the fill's position depends on its width, so it has to be worked out
  // again at each change of the value.
  fill->pivot = {0.5f, 0.5f};
  engine::RectTransform& handle =
      world.AddRect("Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {40, 0}}, &slider->gameObject());
  slider->handleRect = &handle;
  slider->SetValue(0.5f);
  // What the renderer reads, before any canvas refresh: track x -200..200 around its centre.
  EXPECT_NEAR(fill->transform().LocalPosition().x, -100, 1e-3f);
  EXPECT_NEAR(handle.transform().LocalPosition().x, 0, 1e-3f);
  slider->SetValue(1.0f);
  // At 1 the fill spans the whole track, so its middle is 0 while the handle is at the right end,
  // 200.
  EXPECT_NEAR(fill->transform().LocalPosition().x, 0, 1e-3f);
  EXPECT_NEAR(handle.transform().LocalPosition().x, 200, 1e-3f);
}

TEST_F(SliderTest, ASliderWithNoWidthKeepsItsValueWhenItsHandleIsPressed) {
  // A width of 0 leaves nothing to divide the pointer's offset by, so the press has no position
  // along the track.
  engine::Image& track = world.AddImage("Flat", {{0.5f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0, 0}, {0, 40}});
  auto* flat = track.gameObject().AddComponent<engine::Slider>();
  engine::Image& knob =
      world.AddImage("Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40}}, &track.gameObject());
  // Set before the listener is added, so the counter sees only what the press causes.
  flat->SetValue(0.5f);
  int changes = 0;
  flat->onValueChanged.AddListener([&changes](engine::Slider&) { ++changes; });
  const engine::Rect onScreen = knob.Rect()->ScreenRect();
  // The knob is 30 pixels wide, so 10 off its centre is still on it. The offset makes sure the
  // press is not simply at the slider's own x.
  world.Press({onScreen.Center().x + 10, onScreen.Center().y});
  ASSERT_TRUE(flat->IsPressed()) << "the knob belongs to the slider";
  world.Release();
  EXPECT_FLOAT_EQ(flat->Value(), 0.5f);
  EXPECT_EQ(changes, 0);
}

}  // namespace
