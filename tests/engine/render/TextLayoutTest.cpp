/*
 * Checks the way from UTF-8 text to glyphs placed in a box: decoding bytes, rasterising characters
 * into a shared bitmap, breaking lines and anchoring them. Decoding is tested alone; the other
 * tests open an installed font and start from a new, empty glyph cache each time. The layout draws
 * its glyphs from that cache, so sizes measured through the cache can be used to choose box
 * widths. Heights in the box grow upwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/FontFinder.h"
#include "engine/render/GlyphCache.h"
#include "engine/render/TextLayout.h"

namespace {

// Every byte that can't be part of a valid character becomes one U+FFFD of its own, so the three
// bytes of the surrogate give three, and decoding picks up again at the next byte.
TEST(DecodeUtf8Test, WellFormedAndMalformedText) {
  const struct {
    std::string text;
    std::u32string characters;
  } cases[] = {
      {"Ab 9", U"Ab 9"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", U"中文"},
      {"\xF0\x9F\xA6\x96", U"\U0001F996"},
      {"a\x80z", U"a\uFFFDz"},                            // a lone continuation byte
      {"\xE4\xB8", U"\uFFFD\uFFFD"},                      // cut short at the end
      {"\xC0\x80", U"\uFFFD\uFFFD"},                      // an overlong zero
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past the last plane
      {"\xFF", U"\uFFFD"},
  };
  // Shared by all cases, so DecodeUtf8 has to replace what the last one left, not append to it.
  std::vector<char32_t> out;
  for (const auto& c : cases) {
    engine::DecodeUtf8(c.text, out);
    EXPECT_EQ(std::u32string(out.begin(), out.end()), c.characters) << c.text;
  }
}

/// The game's own font, found as the game finds it.
class FontTest : public ::testing::Test {
 protected:
  // A failed assert here keeps the test body from running, so the tests can use glyphs_ without
  // checking it.
  void SetUp() override {
    const auto font = engine::FindFont("WenQuanYi Micro Hei", U'中');
    ASSERT_TRUE(font) << "fonts-wqy-microhei (scripts/install-deps) is not installed";
    glyphs_ = std::make_unique<engine::GlyphCache>(*font);
    ASSERT_TRUE(glyphs_->Ok());
  }

  // Counts the pixels more than about half covered inside the glyph's own rectangle of the bitmap,
  // which is stored row by row, kSize to a row.
  int InkIn(const engine::Glyph& g) const {
    int ink = 0;
    for (int y = g.y; y < g.y + g.height; ++y) {
      for (int x = g.x; x < g.x + g.width; ++x) ink += glyphs_->Pixels()[y * engine::GlyphCache::kSize + x] > 128;
    }
    return ink;
  }

  std::vector<engine::PlacedGlyph> LayOut(const std::string& text, float width, engine::TextAnchor anchor) {
    std::vector<engine::PlacedGlyph> out;
    layout_.LayOut(*glyphs_, text, 32, engine::Rect{{0, 0}, {width, 400}}, anchor, out);
    return out;
  }

  std::unique_ptr<engine::GlyphCache> glyphs_;
  engine::TextLayout layout_;
};

TEST_F(FontTest, ChineseAndLatinGlyphsLeaveInkAndBlanksOnlyAdvance) {
  for (const char32_t c : {U'中', U'游', U'A', U'9'}) {
    const engine::Glyph g = glyphs_->Get(c, 32);
    EXPECT_GT(g.width, 4) << static_cast<int>(c);
    EXPECT_GT(InkIn(g), 20) << static_cast<int>(c);
  }
  const engine::Glyph space = glyphs_->Get(U' ', 32);
  EXPECT_EQ(space.width, 0);
  EXPECT_GT(space.advance, 4.0f);
  // The rows are a half-open range, and taking them resets it: an end of 0 means nothing is
  // waiting.
  const auto [first, end] = glyphs_->TakeDirtyRows();
  EXPECT_LT(first, end) << "new glyphs mark their rows for upload";
  EXPECT_EQ(glyphs_->TakeDirtyRows().second, 0) << "taken once";
  glyphs_->Get(U'中', 32);
  EXPECT_EQ(glyphs_->TakeDirtyRows().second, 0) << "a cached glyph writes nothing";
}

TEST_F(FontTest, LinesBreakAtSpacesBetweenAnyCjkCharactersAndAtNewlines) {
  // Box widths are given in Chinese characters: 3.5 of them hold three to a line, so six
  // characters need two lines.
  const float em = glyphs_->Get(U'中', 32).advance;
  const struct {
    std::string text;
    float width;
    int lines;
  } cases[] = {
      {"开始游戏", 1000, 1},
      {"一二三四五六", em * 3.5f, 2},
      {"hello world", em * 3.5f, 2},
      {"ab\ncd\n\nef", 1000, 4},
      {"unbreakablewordthatgoeson", em * 2.0f, 0},  // breaks inside the word: several lines
  };
  for (const auto& c : cases) {
    const auto out = LayOut(c.text, c.width, engine::TextAnchor::UpperLeft);
    std::vector<float> rows;
    for (const auto& g : out) {
      // A placed glyph doesn't say which line it is on, so lines are told apart by baseline. g.y
      // is the lower edge: adding the height gives the top edge, and taking off glyph.top leads
      // back to the baseline, which tall and low letters on one line share.
      const float baseline = g.y + g.glyph.height - g.glyph.top;
      if (std::none_of(rows.begin(), rows.end(), [&](float r) { return std::abs(r - baseline) < 1.0f; })) {
        rows.push_back(baseline);
      }
    }
    if (c.lines == 0) {
      EXPECT_GE(rows.size(), 3u) << c.text;
    } else if (c.text.find("\n\n") != std::string::npos) {
      EXPECT_EQ(rows.size(), 3u) << c.text << ": the blank line has no glyph";
    } else {
      EXPECT_EQ(static_cast<int>(rows.size()), c.lines) << c.text;
    }
    for (const auto& g : out) EXPECT_LE(g.x + g.glyph.width, std::max(c.width, em * 1.5f) + 2) << c.text;
  }
  // The second word starts the second line at the left edge.
  const auto words = LayOut("hello world", em * 3.5f, engine::TextAnchor::UpperLeft);
  // The space keeps its place in the output, so the eleven glyphs match the characters and number
  // 6 is the w.
  ASSERT_EQ(words.size(), 11u);
  EXPECT_LT(words[6].x, words[0].x + em * 0.5f);
  EXPECT_LT(words[6].y, words[0].y - em * 0.5f);
}

TEST_F(FontTest, AnchorsPlaceTheBlockInTheBox) {
  auto extent = [](const std::vector<engine::PlacedGlyph>& out) {
    // Starts inside out, so the first glyph sets both corners.
    engine::Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const auto& g : out) {
      r.min = glm::min(r.min, glm::vec2(g.x, g.y));
      r.max = glm::max(r.max, glm::vec2(g.x + g.glyph.width, g.y + g.glyph.height));
    }
    return r;
  };
  const float width = 600, height = 400;
  const engine::Rect left = extent(LayOut("开始", width, engine::TextAnchor::UpperLeft));
  const engine::Rect centre = extent(LayOut("开始", width, engine::TextAnchor::MiddleCenter));
  const engine::Rect right = extent(LayOut("开始", width, engine::TextAnchor::LowerRight));
  EXPECT_LT(left.min.x, 8);
  EXPECT_GT(left.max.y, height - 40);
  EXPECT_NEAR(centre.min.x, width - centre.max.x, 4);
  EXPECT_NEAR(centre.min.y, height - centre.max.y, 12);
  EXPECT_GT(right.max.x, width - 8);
  EXPECT_LT(right.min.y, 40);
}

TEST_F(FontTest, AFullBitmapIsEmptiedAfterTellingItsListener) {
  int told = 0;
  int generationWhenTold = -1;
  // Reading the generation inside the callback shows the order: still 0 there, 1 once Get has
  // returned.
  glyphs_->OnFull([&] {
    ++told;
    generationWhenTold = glyphs_->Generation();
  });
  // Large glyphs of many characters overflow the bitmap.
  for (char32_t c = 0x4E00; glyphs_->Generation() == 0 && c < 0x4E00 + 2000; ++c) glyphs_->Get(c, 150);
  // The loop stops at the first emptying. Had its 2000 characters all fitted, this would still be
  // 0 and fail.
  EXPECT_EQ(glyphs_->Generation(), 1);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(generationWhenTold, 0) << "told before the bitmap is emptied";
  const engine::Glyph again = glyphs_->Get(U'中', 150);
  EXPECT_GT(InkIn(again), 100) << "glyphs rasterise again into the fresh bitmap";
}

}  // namespace
