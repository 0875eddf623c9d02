/*
 * Checks how rectangles are placed from anchors, pivot, position and size, and how those places
 * carry over to pixels and world points. Canvas rectangles are measured in canvas units from the
 * lower left corner, while local and world positions are measured from the canvas centre, so many
 * expected values differ by half the canvas: 360 across and 640 up at 720 by 1280. The test world
 * supplies a canvas with that reference size and, unless a test changes it, a 540 by 960 screen.
 * Tests change the screen, the parents or the rectangles, then ask for the result directly or
 * after a frame.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "UITestWorld.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Rect;
using test::RectLayout;

constexpr float kEps = 1e-3f;

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.min.x, expected.min.x, kEps) << what;
  EXPECT_NEAR(actual.min.y, expected.min.y, kEps) << what;
  EXPECT_NEAR(actual.max.x, expected.max.x, kEps) << what;
  EXPECT_NEAR(actual.max.y, expected.max.y, kEps) << what;
}

// A screen and the canvas it should give. The width always maps to 720 units, so 1080 by 2340 has
// a scale of 1080 / 720 = 1.5 and a canvas height of 2340 / 1.5 = 1560.
struct ScreenCase {
  int width;
  int height;
  float scale;  // pixels per canvas unit, keeping the reference width
  float canvasHeight;
};

struct LayoutCase {
  const char* name;
  // The values in order are lower anchor, upper anchor, pivot, anchored position and size delta.
  // Anchors and pivot are fractions of the parent and of the rectangle itself.
  RectLayout layout;
  // Canvas rectangle as a function of the canvas height, which is the only size that varies here.
  Rect (*expected)(float canvasHeight);
};

const LayoutCase kLayouts[] = {
    {"centred",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
     [](float h) {
       // The anchor is at 720 / 2 = 360, and a width of 200 around a central pivot gives 260 to
       // 460.
       return Rect{{260, h / 2 - 50}, {460, h / 2 + 50}};
     }},
    {"pivot lower-left, offset",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, -20}, {100, 100}},
     [](float h) {
       // The pivot is the lower left corner, so that corner itself sits at the anchor plus the
       // offset: 360 + 10 = 370.
       return Rect{{370, h / 2 - 20}, {470, h / 2 + 80}};
     }},
    {"bottom centre",
     {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 80}},
     [](float) {
       return Rect{{260, 100}, {460, 180}};
     }},
    {"top right",
     {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}},
     [](float h) {
       // The upper right corner lies 20 and 30 inside the canvas corner, and the size extends left
       // and down from it.
       return Rect{{600, h - 80}, {700, h - 30}};
     }},
    {"stretched with margins",
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}},
     [](float h) {
       // With spread anchors the size delta is added to the parent's size: 720 - 40 = 680 wide.
       // The centre moves to 360 - 10 = 350, which gives 10 to 690.
       return Rect{{10, 20}, {690, h - 40}};
     }},
    {"stretched across the top",
     {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}},
     [](float h) {
       // The pivot is on the top edge, so the height of 120 hangs down from the top of the canvas.
       return Rect{{0, h - 120}, {720, h}};
     }},
};

class LayoutTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LayoutTest, AnchorsPivotAndOffsetsPlaceRectanglesOnCanvasAndScreen) {
  const ScreenCase screen = GetParam();
  test::UITestWorld world;
  // Set before the canvas is read. No frame runs in this test, so the canvas has to pick up the
  // new size when asked.
  world.engine().screen() = {screen.width, screen.height};
  EXPECT_NEAR(world.canvas().ScaleFactor(), screen.scale, kEps);
  EXPECT_NEAR(world.canvas().Size().x, 720.0f, kEps);
  EXPECT_NEAR(world.canvas().Size().y, screen.canvasHeight, kEps);

  for (const LayoutCase& c : kLayouts) {
    engine::RectTransform& rect = world.AddRect(c.name, c.layout);
    const Rect expected = c.expected(screen.canvasHeight);
    ExpectRect(rect.CanvasRect(), expected, c.name);
    ExpectRect(rect.ScreenRect(), {expected.min * screen.scale, expected.max * screen.scale}, c.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(ScreenCase{540, 960, 0.75f, 1280}, ScreenCase{1080, 1920, 1.5f, 1280},
                                           ScreenCase{1080, 2340, 1.5f, 1560}),
                         [](const auto& info) {
                           // Parameter names may hold only letters, digits and underscores, which
                           // is why an x joins the two sizes.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(CanvasTest, MatchingTheHeightScalesByTheHeight) {
  test::UITestWorld world;
  world.engine().screen() = {1080, 2340};
  // 1 follows the height alone: the canvas stays 1280 high and its width becomes 1080 * 1280 /
  // 2340, about 591 units.
  world.canvas().matchWidthOrHeight = 1.0f;
  EXPECT_NEAR(world.canvas().ScaleFactor(), 2340.0f / 1280.0f, kEps);
  EXPECT_NEAR(world.canvas().Size().y, 1280.0f, kEps);
  EXPECT_NEAR(world.canvas().ScreenToCanvasPoint({1080, 2340}).x, 1080.0f * 1280.0f / 2340.0f, kEps);
}

TEST(CanvasTest, AnEmptyScreenOrReferenceSizeScalesByOne) {
  struct Case {
    engine::Screen screen;
    glm::vec2 reference;
  };
  // Every case has at least one zero side. Plain ratios would give a scale of zero or a division
  // by zero, so the factor falls back to exactly 1.
  for (const Case& c : {Case{{0, 960}, {720, 1280}}, Case{{540, 0}, {720, 1280}}, Case{{0, 0}, {720, 1280}},
                        Case{{540, 960}, {0, 1280}}, Case{{540, 960}, {720, 0}}}) {
    test::UITestWorld world;
    world.engine().screen() = c.screen;
    world.canvas().referenceResolution = c.reference;
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height) + " for " +
                 std::to_string(c.reference.x) + "x" + std::to_string(c.reference.y));
    EXPECT_EQ(world.canvas().ScaleFactor(), 1.0f) << "a minimised window keeps its layout finite";
  }
}

TEST(CanvasTest, UnderAPlainObjectACanvasIsARootAndARectangleHasOnlyItsOwnSize) {
  test::UITestWorld world;
  engine::GameObject& holder = world.engine().CreateObject("SceneRoot");
  engine::GameObject& popupObj = world.engine().CreateObject("Popup");
  popupObj.transform().SetParent(&holder.transform(), false);
  auto* popup = popupObj.AddComponent<engine::Canvas>();
  EXPECT_TRUE(popup->IsRoot());
  engine::GameObject& loose = world.engine().CreateObject("Loose");
  loose.transform().SetParent(&holder.transform(), false);
  auto* rect = loose.AddComponent<engine::RectTransform>();
  // Anchors spread from 0 to 1 would add the parent's full size if there were a parent rectangle.
  // With a plain object above, only the size delta counts.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {30, 40};
  EXPECT_EQ(rect->Size(), glm::vec2(30, 40)) << "no parent rectangle to stretch over";
}

TEST(CanvasTest, ACanvasDisabledAndEnabledAgainTakesPresses) {
  test::UITestWorld world;
  // Stretched over the whole canvas, so a press in the middle of the screen, at (270, 480), has to
  // land on it.
  engine::Image& sheet = world.AddImage("Sheet", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  // The second round catches a canvas that is registered again on each enable without having been
  // removed.
  for (int round = 0; round < 2; ++round) {
    world.canvas().SetEnabled(false);
    EXPECT_EQ(world.ui().HitTest({270, 480}), nullptr) << round;
    world.canvas().SetEnabled(true);
    EXPECT_EQ(world.ui().HitTest({270, 480}), &sheet) << round;
    std::vector<engine::Canvas*> roots;
    world.ui().RootCanvases(roots);
    EXPECT_EQ(roots, std::vector<engine::Canvas*>{&world.canvas()}) << "listed once, round " << round;
  }
}

TEST(RectTransformTest, OffsetsReadBackAndSettingThemFillsTheParent) {
  test::UITestWorld world;
  // The lower offset is the position minus pivot times size delta: 15 + 0.3 * 40 = 27 for x. The
  // upper one adds the rest of the size delta: 15 - 0.7 * 40 = -13.
  engine::RectTransform& panel = world.AddRect("Panel", {{0, 0}, {1, 1}, {0.3f, 0.7f}, {15, -5}, {-40, -60}});
  // Offsets are the corners measured from their anchors.
  EXPECT_NEAR(panel.OffsetMin().x, 15 + 40 * 0.3f, kEps);
  EXPECT_NEAR(panel.OffsetMin().y, -5 + 60 * 0.7f, kEps);
  EXPECT_NEAR(panel.OffsetMax().x, 15 - 40 * 0.7f, kEps);
  EXPECT_NEAR(panel.OffsetMax().y, -5 - 60 * 0.3f, kEps);

  panel.SetOffsetMin({10, 20});
  // Must leave the lower offset alone, which is read back below. Negative values lie inside the
  // upper corner: 720 - 30 = 690 and 1280 - 40 = 1240.
  panel.SetOffsetMax({-30, -40});
  ExpectRect(panel.CanvasRect(), {{10, 20}, {690, 1240}}, "margins");
  EXPECT_NEAR(panel.OffsetMin().x, 10, kEps);
  EXPECT_NEAR(panel.OffsetMax().y, -40, kEps);

  panel.SetOffsetMin({0, 0});
  panel.SetOffsetMax({0, 0});
  ExpectRect(panel.CanvasRect(), {{0, 0}, {720, 1280}}, "filled");
  EXPECT_NEAR(panel.sizeDelta.x, 0, kEps);
  EXPECT_NEAR(panel.AnchoredPosition().y, 0, kEps);
}

TEST(RectTransformTest, LocalPositionAndAnchoredPositionAreOnePlace) {
  test::UITestWorld world;
  engine::RectTransform& bar = world.AddRect("Bar", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 50}, {100, 20}});
  // The bottom anchor lies 640 below the canvas centre.
  EXPECT_NEAR(bar.transform().LocalPosition().y, -590, kEps);

  // Written on the transform only. The anchored position has to follow: -600 + 640 = 40 above the
  // bottom anchor.
  bar.transform().SetLocalPosition({30, -600, 0});  // as a tween would
  EXPECT_NEAR(bar.AnchoredPosition().x, 30, kEps);
  EXPECT_NEAR(bar.AnchoredPosition().y, 40, kEps);
  ExpectRect(bar.CanvasRect(), {{340, 30}, {440, 50}}, "moved");
}

TEST(RectTransformTest, AScreenChangeKeepsAnchoredPlacesAndChildrenFollowTheirParent) {
  test::UITestWorld world;
  world.engine().screen() = {540, 960};
  engine::RectTransform& top = world.AddRect("Top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}});
  // Anchored to the lower right corner of the top bar, whose bottom edge is at 1280 - 200 = 1080,
  // so the label starts at 1090.
  engine::RectTransform& label =
      world.AddRect("Label", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40}}, &top.gameObject());
  world.Step();
  ExpectRect(label.CanvasRect(), {{610, 1090}, {710, 1130}}, "9:16");

  world.engine().screen() = {1080, 2340};
  // Asking for a rectangle brings its chain up to the new size at once.
  ExpectRect(label.CanvasRect(), {{610, 1370}, {710, 1410}}, "taller, label");
  // Asked for after its child, so the label's rectangle above could not rely on the bar having
  // been updated already. Its top is now at 1560.
  ExpectRect(top.CanvasRect(), {{0, 1360}, {720, 1560}}, "taller, top bar");

  world.engine().screen() = {540, 960};
  world.Step();  // the events stage brings every transform to the new size
  // World heights count from the canvas centre, and each position is that of the pivot: the
  // label's bottom edge and the bar's top edge.
  EXPECT_NEAR(label.transform().Position().y, 1090 - 640, kEps);
  EXPECT_NEAR(top.transform().Position().y, 640, kEps);
}

TEST(RectTransformTest, APanelMovedUnderAnotherParentTakesItsSize) {
  test::UITestWorld world;
  engine::RectTransform& layer = world.AddRect("Layer", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  engine::GameObject& panelObj = world.engine().CreateObject("Panel");
  auto* panel = panelObj.AddComponent<engine::RectTransform>();
  panel->anchorMin = {0, 0};
  panel->anchorMax = {1, 1};
  // Created while the panel has no parent rectangle, so any place worked out for it now has to be
  // replaced after the move.
  engine::RectTransform& corner = world.AddRect("Corner", {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}}, &panelObj);

  panelObj.transform().SetParent(&layer.transform(), false);
  // Zero offsets with spread anchors make the panel as large as the layer, so the corner's (5, 5)
  // is then measured from the canvas corner.
  panel->SetOffsetMin({0, 0});
  panel->SetOffsetMax({0, 0});
  ExpectRect(corner.CanvasRect(), {{5, 5}, {55, 55}}, "corner of the filled panel");
}

TEST(UICameraTest, WorldPointsReachTheCanvasThroughTheArenaAndUICameras) {
  test::UITestWorld world;
  world.engine().screen() = {540, 960};
  // The UI may live anywhere in the world, away from the arena.
  world.canvas().transform().SetPosition({500, -200, 0});
  engine::GameObject& arenaObj = world.engine().CreateObject("Main Camera");
  auto* arena = arenaObj.AddComponent<engine::Camera>();
  arenaObj.transform().SetPosition({0, 30, -20});
  arenaObj.transform().SetLocalEulerAngles({50, 0, 0});
  engine::GameObject& uiObj = world.engine().CreateObject("UICamera");
  auto* uiCamera = uiObj.AddComponent<engine::Camera>();
  world.canvas().worldCamera = uiCamera;
  // The test never positions the UI camera itself, so the conversions below depend on this frame
  // to line it up with the canvas.
  world.Step();
  EXPECT_TRUE(uiCamera->orthographic);

  const glm::vec3 leader(4, 0, 6);
  const glm::vec3 pixel = arena->WorldToScreenPoint(leader);
  // The pixel seen by the arena camera is turned back into a world point by the UI camera. That
  // view is orthographic and faces straight along z, so the depth passed does not affect x and y.
  const glm::vec3 onCanvas = uiCamera->ScreenToWorldPoint({pixel.x, pixel.y, 0});
  engine::RectTransform& label = world.AddRect("SelfItem", {});
  // Depth 0 is the plane of the canvas, which was placed at z 0.
  label.transform().SetPosition({onCanvas.x, onCanvas.y, 0});
  // Pixels divided by the scale of 0.75 give canvas units from the left edge, and taking off 360
  // measures them from the centre.
  EXPECT_NEAR(label.AnchoredPosition().x, pixel.x / 0.75f - 360, kEps);

  const Rect screen = label.ScreenRect();
  EXPECT_NEAR(screen.Center().x, pixel.x, kEps);
  EXPECT_NEAR(screen.Center().y, pixel.y, kEps);
  EXPECT_NEAR(screen.Size().x, 100 * 0.75f, kEps);
  // And the UI camera maps the canvas corners to the screen corners.
  const glm::vec3 corner = uiCamera->WorldToScreenPoint({500 + 360, -200 + 640, 0});
  // The point is half a canvas, 360 by 640, from the centre at (500, -200), so it should reach the
  // last pixel corner of the 540 by 960 screen.
  EXPECT_NEAR(corner.x, 540, kEps);
  EXPECT_NEAR(corner.y, 960, kEps);
  EXPECT_NEAR(corner.z, world.canvas().planeDistance, kEps) << "the canvas lies in front of the camera";
}

TEST(UICameraTest, TheUICameraFacesATurnedCanvasSquarely) {
  test::UITestWorld world;
  world.canvas().transform().SetPosition({10, 20, 30});
  world.canvas().transform().SetLocalEulerAngles({0, 40, 0});
  engine::GameObject& uiObj = world.engine().CreateObject("UICamera");
  auto* uiCamera = uiObj.AddComponent<engine::Camera>();
  world.canvas().worldCamera = uiCamera;
  world.Step();
  const glm::quat facing = world.canvas().transform().Rotation();
  EXPECT_NEAR(std::abs(glm::dot(uiObj.transform().Rotation(), facing)), 1.0f, 1e-5f);
  // The camera belongs behind the canvas along the canvas's own forward direction. With a turn of
  // 40 degrees, a step back along world z would end up elsewhere.
  const glm::vec3 back =
      world.canvas().transform().Position() - world.canvas().transform().Forward() * world.canvas().planeDistance;
  EXPECT_NEAR(glm::distance(uiObj.transform().Position(), back), 0.0f, kEps);
  // The canvas centre is the middle of the screen.
  const glm::vec3 centre = uiCamera->WorldToScreenPoint(world.canvas().transform().Position());
  EXPECT_NEAR(centre.x, 270, kEps);
  EXPECT_NEAR(centre.y, 480, kEps);
}

}  // namespace
