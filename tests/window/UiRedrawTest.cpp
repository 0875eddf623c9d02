// An unchanged screen is drawn again from last frame's quads, pixel for pixel as if rebuilt; a change
// to any widget builds them afresh.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "common/TestWorld.h"
#include "common/VirtualDisplay.h"
#include "engine/platform/Window.h"
#include "engine/render/UiBatch.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
using GlAllocations = __lsan::ScopedDisabler;
#else
// Without the sanitizer the guard is an empty struct, so the same declarations compile in both
// builds.
struct GlAllocations {};
#endif

// Gives each test a real GL window on its own virtual display, and a world whose screen has that
// window's size. A test makes ui_ itself, once its widgets exist; Frame() then draws and returns
// the pixels to compare.
class UiRedraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.Running()) << "Xvfb did not start (scripts/install-deps installs it)";
    // With a Wayland session in the environment the window could open there instead of on the
    // Xvfb.
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", display_.Name().c_str(), 1);
    [[maybe_unused]] GlAllocations unchecked;
    engine::WindowProblem problem;
    std::string reason;
    window_ = engine::Window::Open({}, problem, reason);
    ASSERT_TRUE(window_) << reason;
    const glm::ivec2 size = window_->DrawableSize();
    // Layout and glReadPixels must cover the same pixels, so the world takes the drawable's size,
    // not a fixed one.
    world_->engine().screen() = {size.x, size.y};
  }

  void TearDown() override {
    [[maybe_unused]] GlAllocations unchecked;
    // The window goes last: GL objects held by the renderer or the world need its context while
    // they are released.
    ui_.reset();
    world_.reset();
    window_.reset();
  }

  engine::GameObject& Widget(engine::GameObject& parent, glm::vec2 size) {
    engine::GameObject& object = world_->engine().CreateObject("Widget");
    object.transform().SetParent(&parent.transform(), false);
    object.AddComponent<engine::RectTransform>()->sizeDelta = size;
    return object;
  }

  /// One frame on a cleared screen, after the GL state the scene's drawing leaves; its pixels.
  std::vector<unsigned char> Frame() {
    glClearColor(0.1f, 0.3f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending off, depth test on, a 16x16 viewport and no program: the UI pass has to set all of
    // this itself. A redraw from kept quads that skipped it would give other pixels than the build
    // did.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, 16, 16);
    glUseProgram(0);
    // The renderer was made with this world's engine, so the step draws the UI as well.
    world_->Step();
    const glm::ivec2 size = window_->DrawableSize();
    std::vector<unsigned char> pixels(static_cast<size_t>(size.x * size.y * 4));
    // Read before the swap, since the back buffer's content is undefined after it.
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    window_->Swap();
    return pixels;
  }

  test::VirtualDisplay display_;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<test::TestWorld> world_ = std::make_unique<test::TestWorld>();
  std::unique_ptr<engine::UiRenderer> ui_;
};

TEST_F(UiRedraw, AnUnchangedScreenIsDrawnAgainAsItWasAndAChangeBuildsItAfresh) {
  [[maybe_unused]] GlAllocations unchecked;
  engine::GameObject& canvas = world_->engine().CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  auto* card = Widget(canvas, {400, 200}).AddComponent<engine::Image>();
  card->color = {0.9f, 0.5f, 0.1f, 0.8f};
  auto* label = Widget(card->gameObject(), {380, 80}).AddComponent<engine::Text>();
  label->text = "开始游戏 12";
  label->fontSize = 48;
  ui_ = std::make_unique<engine::UiRenderer>(world_->engine());
  ASSERT_TRUE(ui_->Ok());

  const std::vector<unsigned char> built = Frame();
  // The count is taken after the first build, so the checks below measure only what later frames
  // add.
  const int rebuilds = ui_->Rebuilds();
  EXPECT_EQ(Frame(), built) << "drawn again from the kept quads";
  EXPECT_EQ(Frame(), built);
  EXPECT_EQ(ui_->Rebuilds(), rebuilds);

  // One digit differs and the layout stays alike, so the rebuild must come from the text itself.
  label->text = "开始游戏 13";
  const std::vector<unsigned char> changed = Frame();
  EXPECT_EQ(ui_->Rebuilds(), rebuilds + 1);
  EXPECT_NE(changed, built);
  // The rebuilt quads are kept in their turn: a further frame gives the same pixels.
  EXPECT_EQ(Frame(), changed);
  // Hiding the card hides the label beneath it too, yet both together cost one rebuild, the second
  // since the baseline.
  card->gameObject().SetActive(false);
  EXPECT_NE(Frame(), changed);
  EXPECT_EQ(ui_->Rebuilds(), rebuilds + 2);
}

// Works on the batch directly: the same two quads are drawn once whole and once with a flush
// between them. After the split frame Redraw must refuse, because replaying the buffer would lose
// the first quad.
TEST_F(UiRedraw, AFrameDrawnInPartsIsNotKeptForDrawingAgain) {
  [[maybe_unused]] GlAllocations unchecked;
  engine::UiBatch batch(nullptr);
  ASSERT_TRUE(batch.Ok());
  const engine::UiBatch::Corners quad = {glm::vec2(0, 0), {10, 0}, {10, 10}, {0, 10}};
  const auto frame = [&](bool split) {
    batch.Begin({0, 0}, {540, 960});
    batch.Add(quad, quad, {}, engine::UiBatch::Fill::Plain);
    if (split) batch.Flush();  // as before the glyph bitmap is emptied midway
    batch.Add(quad, quad, {}, engine::UiBatch::Fill::Plain);
    batch.End();
  };
  frame(false);
  EXPECT_TRUE(batch.Redraw({0, 0}, {540, 960}));
  frame(true);
  EXPECT_FALSE(batch.Redraw({0, 0}, {540, 960})) << "its buffer holds only the last part";
}

}  // namespace
