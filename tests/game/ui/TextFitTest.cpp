// Names shortened to one line, checked against the game's own font as the renderer lays it out.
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

const std::string kEllipsis = "…";

struct FitCase {
  const char* name;
  std::string text;
  int fontSize;
  float width;
  std::string expected;
};

class FitOneLineTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOneLineTest, KeepsWhatFitsAndCutsWholeCharactersBeforeTheEllipsis) {
  EXPECT_EQ(FitOneLine(GetParam().text, GetParam().fontSize, GetParam().width), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitOneLineTest,
    ::testing::Values(FitCase{"ShortStays", "霸王龙", 26, 140, "霸王龙"},
                      FitCase{"ChineseCut", "霸王龙超级无敌大队", 26, 140, "霸王龙超" + kEllipsis},
                      FitCase{"LatinCut", "Grand Old Tyrannosaurus", 26, 140, "Grand O" + kEllipsis},
                      FitCase{"NoRoomForAnything", "霸王龙", 26, 10, ""},
                      FitCase{"OnlyTheEllipsis", "霸王龙", 26, 30, kEllipsis},
                      FitCase{"LineBreaksDropped", "Rex\nSquad", 26, 400, "RexSquad"},
                      FitCase{"BrokenBytesKeptWhole", "ab\xE9\xFF", 26, 400, "ab\xE9\xFF"},
                      FitCase{"DeleteDropped", "a\x7F" "b", 26, 400, "ab"},
                      FitCase{"AFourByteCharacterIsNotSplit", "😀😀😀😀😀😀", 26, 100, "😀😀" + kEllipsis}),
    [](const auto& info) { return info.param.name; });

TEST(EmWidthTest, EachMalformedByteCountsAsOneReplacementCharacter) {
  const float replacement = EmWidth("\xEF\xBF\xBD");
  EXPECT_GT(replacement, 0.9f);
  EXPECT_FLOAT_EQ(EmWidth("\xF8\x80\x80\x80"), 4 * replacement) << "no lead byte of five";
  EXPECT_FLOAT_EQ(EmWidth("\xF0\x9F\x98"), 3 * replacement) << "a four-byte sequence cut short";
  EXPECT_FLOAT_EQ(EmWidth("\xC0\x80"), 2 * replacement) << "an overlong lead";
  EXPECT_FLOAT_EQ(EmWidth("\x7F\x01\t"), 0.0f) << "control characters take no room";
  EXPECT_FLOAT_EQ(EmWidth("😀"), replacement);
  EXPECT_FLOAT_EQ(EmWidth("\xE0\xA4\x85"), EmWidth("é")) << "one three-byte letter below the square scripts";
  EXPECT_FLOAT_EQ(EmWidth(std::string_view("ab").substr(0, 1)), EmWidth("a")) << "reads no further than it is given";
}

TEST(FitEachLineTest, ShortensEveryLineOnItsOwn) {
  EXPECT_EQ(FitEachLine("成功消灭一个对手\nGrand Old Tyrannosaurus", 26, 140),
            "成功消灭" + kEllipsis + "\nGrand O" + kEllipsis);
  EXPECT_EQ(FitEachLine("", 26, 140), "");
  EXPECT_EQ(FitEachLine("a\n", 26, 140), "a\n");
}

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
  const std::string names[] = {"霸王龙超级无敌大队的老大哥", "WWWWWWWWWWWWWWWWWWWWWWWW", "mmmmmmmmmmmmmmmmmmmmmmm",
                               "Grand Old Tyrannosaurus Rex", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
                               "Rex 霸王龙 Squad 小队 2024!", "ÀÉÎÕÜ Ærøskøbing Ÿ", "@@@%%%###&&&MMMWWW"};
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
