// Names shortened to one line (tests/render checks the estimate against the font as the renderer lays it out).
#include <gtest/gtest.h>

#include <string>

#include "ui/TextFit.h"

namespace {

const std::string kEllipsis = "…";

// One row of the table: text, fontSize and width go into FitOneLine and expected must come back
// exactly. name only labels the generated test.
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

// At size 26 a Chinese character takes about 26 units, so four of them and the ellipsis fit in
// 140. Five take about 130, and the ellipsis needs more than the 10 left over. DeleteDropped is
// written as two literals because \x7Fb in one literal would be read as a single hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitOneLineTest,
    ::testing::Values(FitCase{"ShortStays", "霸王龙", 26, 140, "霸王龙"},
                      FitCase{"ChineseCut", "霸王龙超级无敌大队", 26, 140, "霸王龙超" + kEllipsis},
                      FitCase{"LatinCut", "Grand Old Tyrannosaurus", 26, 140, "Grand O" + kEllipsis},
                      FitCase{"NoRoomForAnything", "霸王龙", 26, 10, ""},
                      FitCase{"OnlyTheEllipsis", "霸王龙", 26, 30, kEllipsis},
                      FitCase{"LineBreaksDropped", "Rex\nSquad", 26, 400, "RexSquad"},
                      FitCase{"BrokenBytesKeptWhole", "ab\xE9\xFF", 26, 400, "ab\xE9\xFF"},
                      FitCase{"DeleteDropped",
                              "a\x7F"
                              "b",
                              26, 400, "ab"},
                      FitCase{"AFourByteCharacterIsNotSplit", "😀😀😀😀😀😀", 26, 100, "😀😀" + kEllipsis}),
    [](const auto& info) { return info.param.name; });

TEST(EmWidthTest, EachMalformedByteCountsAsOneReplacementCharacter) {
  // These three bytes are U+FFFD, the replacement character, so its width is the unit in which the
  // malformed input below is counted.
  const float replacement = EmWidth("\xEF\xBF\xBD");
  EXPECT_GT(replacement, 0.9f);
  EXPECT_FLOAT_EQ(EmWidth("\xF8\x80\x80\x80"), 4 * replacement) << "no lead byte of five";
  EXPECT_FLOAT_EQ(EmWidth("\xF0\x9F\x98"), 3 * replacement) << "a four-byte sequence cut short";
  EXPECT_FLOAT_EQ(EmWidth("\xC0\x80"), 2 * replacement) << "an overlong lead";
  EXPECT_FLOAT_EQ(EmWidth("\x7F\x01\t"), 0.0f) << "control characters take no room";
  EXPECT_FLOAT_EQ(EmWidth("😀"), replacement);
  EXPECT_FLOAT_EQ(EmWidth("\xE0\xA4\x85"), EmWidth("é")) << "one three-byte letter below the square scripts";
  // The view ends after one byte while b still follows in memory, so a reader that looks for a
  // terminator would measure too much.
  EXPECT_FLOAT_EQ(EmWidth(std::string_view("ab").substr(0, 1)), EmWidth("a")) << "reads no further than it is given";
}

// Line breaks separate the lines here and are kept, even a last one with nothing after it, whereas
// FitOneLine drops them.
TEST(FitEachLineTest, ShortensEveryLineOnItsOwn) {
  EXPECT_EQ(FitEachLine("成功消灭一个对手\nGrand Old Tyrannosaurus", 26, 140),
            "成功消灭" + kEllipsis + "\nGrand O" + kEllipsis);
  EXPECT_EQ(FitEachLine("", 26, 140), "");
  EXPECT_EQ(FitEachLine("a\n", 26, 140), "a\n");
}

}  // namespace
