/*
 * Feeds window sizes to FitPortrait and compares the origin and size of the area it returns.
 */
#include <gtest/gtest.h>

#include "engine/platform/Letterbox.h"

TEST(LetterboxTest, TheGameKeepsAPortraitNineBySixteenAreaCentred) {
  const struct {
    glm::ivec2 window, origin, size;
  } cases[] = {
      {{540, 960}, {0, 0}, {540, 960}},      {{1080, 960}, {270, 0}, {540, 960}},  // wide: bars left and right
      {{540, 1200}, {0, 120}, {540, 960}},                                         // tall: bars above and below
      {{541, 960}, {0, 0}, {541, 960}},                                            // within a pixel: no bar
      {{1920, 1080}, {656, 0}, {608, 1080}}, {{0, 0}, {0, 0}, {0, 0}},
  };
  // For 1920 by 1080 the exact width is 1080 * 9 / 16 = 607.5, expected as 608; the 1312 columns
  // left over put the origin at 656.
  for (const auto& c : cases) {
    const engine::ScreenArea area = engine::FitPortrait(c.window);
    EXPECT_EQ(area.origin, c.origin) << c.window.x << "x" << c.window.y;
    EXPECT_EQ(area.size, c.size) << c.window.x << "x" << c.window.y;
  }
}
