// Names the HUD shortens to one line are drawn on one line: the estimate checked against the game's
// own font as the renderer lays it out.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/FontFinder.h"
#include "engine/render/GlyphCache.h"
#include "engine/render/TextLayout.h"
#include "ui/TextFit.h"

namespace {

/// The number of lines the renderer breaks text into in a box of width pixels.
int LinesDrawn(engine::GlyphCache& glyphs, const std::string& text, int pixels, float width) {
  engine::TextLayout layout;
  std::vector<engine::PlacedGlyph> placed;
  layout.LayOut(glyphs, text, pixels, engine::Rect{{0, 0}, {width, 1000}}, engine::TextAnchor::UpperLeft, placed);
  // Glyph bitmaps sit a little up or down on their baseline; lines are a line height apart.
  std::set<float> bottoms;
  for (const engine::PlacedGlyph& g : placed) bottoms.insert(g.y);
  const float halfLine = glyphs.Metrics(pixels).lineHeight * 0.5f;
  int lines = 0;
  float last = -1e9f;
  for (const float y : bottoms) {
    if (y - last > halfLine) ++lines;
    last = y;
  }
  return lines;
}

TEST(FitOneLineFontTest, WhatFitsByTheEstimateIsDrawnOnOneLineAtEveryWindowScale) {
  const std::optional<engine::FontFile> font = engine::FindFont("WenQuanYi Micro Hei", U'中');
  ASSERT_TRUE(font.has_value()) << "scripts/install-deps installs fonts-wqy-microhei";
  engine::GlyphCache glyphs(*font);
  ASSERT_TRUE(glyphs.Ok());
  const std::string names[] = {"霸王龙超级无敌大队的老大哥",
                               "WWWWWWWWWWWWWWWWWWWWWWWW",
                               "mmmmmmmmmmmmmmmmmmmmmmm",
                               "Grand Old Tyrannosaurus Rex",
                               "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
                               "Rex 霸王龙 Squad 小队 2024!",
                               "ÀÉÎÕÜ Ærøskøbing Ÿ",
                               "@@@%%%###&&&MMMWWW"};
  for (const float scale : {0.5f, 0.75f, 1.0f, 1.5f}) {
    for (const int fontSize : {22, 26, 28, 40}) {
      for (const float width : {100.0f, 140.0f, 250.0f}) {
        for (const std::string& name : names) {
          const std::string fitted = FitOneLine(name, fontSize, width);
          const int pixels = static_cast<int>(std::lround(static_cast<float>(fontSize) * scale));
          EXPECT_EQ(LinesDrawn(glyphs, fitted, pixels, width * scale), 1)
              << fitted << " at " << fontSize << " in " << width << ", scale " << scale;
        }
      }
    }
  }
}

}  // namespace
