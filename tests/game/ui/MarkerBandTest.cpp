// The edge markers' path and their fanning out, and the floating labels' placing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/LabelPlacer.h"
#include "ui/MarkerBand.h"

namespace {

// Centres of 88-unit markers 46 inside a 720x1280 canvas's safe margins, below a top band at 1000.
const engine::Rect kCentres{{86, 86}, {634, 954}};
// Half of this, 44, is what each side loses at a corner.
constexpr float kMarker = 88;

// A direction from the centre and the point where its ray should meet the path. The length of the
// direction does not matter: {1, 0} still lands 274 away, at x 634.
struct DirectionCase {
  glm::vec2 direction;
  glm::vec2 point;
};

class MarkerBandPlaceTest : public ::testing::TestWithParam<DirectionCase> {};

// Goes through both conversions, direction to place and place to point, so an error in either
// shows up. For {274, 217} the ray reaches the right side at (360 + 274, 520 + 217) = (634, 737).
// Aimed straight at a corner, it would hit the part that was cut off, so the point slides back 44
// along the top or bottom.
TEST_P(MarkerBandPlaceTest, ARayFromTheCentreMeetsThePathWhereItLeavesTheRectangleCornersCut) {
  const MarkerBand band(kCentres, kMarker);
  const glm::vec2 at = band.PointAt(band.PlaceOf(GetParam().direction));
  EXPECT_NEAR(at.x, GetParam().point.x, 0.01f);
  EXPECT_NEAR(at.y, GetParam().point.y, 0.01f);
}

// The centre is (360, 520); half sizes 274 and 434; corners cut by 44 along each side.
INSTANTIATE_TEST_SUITE_P(
    Directions, MarkerBandPlaceTest,
    ::testing::Values(DirectionCase{{1, 0}, {634, 520}}, DirectionCase{{-1, 0}, {86, 520}},
                      DirectionCase{{0, 1}, {360, 954}}, DirectionCase{{0, -1}, {360, 86}},
                      DirectionCase{{274, 217}, {634, 737}}, DirectionCase{{-100, -434}, {260, 86}},
                      DirectionCase{{274, 434}, {590, 954}},   // the top-right corner: cut back along the top
                      DirectionCase{{-274, -434}, {130, 86}},  // the bottom-left corner: along the bottom
                      DirectionCase{{0, 0}, {634, 794}}));     // no direction: up and right

// Place 0 is the left end of the top side, at x 86 + 44 = 130. The top is 460 long and the right
// side 780, and the cut corners add no length: place 460 is still (590, 954), while 461 is already
// one unit down the right side, at 910 - 1 = 909. Places beyond either end wrap round the loop of
// 2480.
TEST(MarkerBandTest, PlacesRunClockwiseRoundALoopWhoseLengthIsThePathsAndComeBackAfterOneRound) {
  const MarkerBand band(kCentres, kMarker);
  EXPECT_FLOAT_EQ(band.Length(), 2.0f * ((548 - 88) + (868 - 88)));
  EXPECT_EQ(band.PointAt(0), glm::vec2(130, 954));
  EXPECT_EQ(band.PointAt(460), glm::vec2(590, 954));
  EXPECT_EQ(band.PointAt(461), glm::vec2(634, 909));
  EXPECT_EQ(band.PointAt(460 + 780), glm::vec2(634, 130)) << "a piece's end belongs to it";
  EXPECT_EQ(band.PointAt(band.Length() + 10), band.PointAt(10));
  EXPECT_EQ(band.PointAt(-10), band.PointAt(band.Length() - 10));
  // PlaceOf must undo PointAt all round the loop. It takes a direction, so the centre is
  // subtracted from the point first.
  for (float s = 0; s < band.Length(); s += 37) {
    EXPECT_NEAR(band.PlaceOf(band.PointAt(s) - kCentres.Center()), s, 0.05f) << s;
  }
}

// With a length of zero there is nothing to wrap by, yet every place and direction must still give
// the single point rather than an invalid number.
TEST(MarkerBandTest, ABandTooSmallForAMarkerShrinksToOnePointAndStillGivesIt) {
  const MarkerBand band({{100, 200}, {100, 200}}, kMarker);
  EXPECT_EQ(band.Length(), 0.0f);
  EXPECT_EQ(band.PointAt(55), glm::vec2(100, 200));
  EXPECT_EQ(band.PointAt(band.PlaceOf({1, 0})), glm::vec2(100, 200));
}

/// The smallest distance round the loop between any two places.
float Closest(const std::vector<FanSlot>& slots, float length) {
  // Starting from the whole loop means that fewer than two slots report the full length.
  float closest = length;
  for (size_t i = 0; i < slots.size(); ++i) {
    for (size_t j = i + 1; j < slots.size(); ++j) {
      const float d = std::abs(slots[i].place - slots[j].place);
      // Two places are apart by the shorter way round: on a loop of 2000, 1990 and 5 differ by
      // 1985 one way but only by 15 across the start.
      closest = std::min({closest, d, length - d});
    }
  }
  return closest;
}

// One crowd of markers to spread: the places they wish for on a loop of the given length, and the
// gap they should keep.
struct FanCase {
  const char* name;
  std::vector<float> wishes;
  float length;
  float spacing;
  float mostMoved;  // how far the farthest moved place may go from its wish
};

class FanOutTest : public ::testing::TestWithParam<FanCase> {};

TEST_P(FanOutTest, NeighboursEndAtLeastSpacingApartEachNearItsWish) {
  const FanCase& c = GetParam();
  std::vector<FanSlot> slots;
  // The marker index travels with its slot, so a wish can be found again even if FanOut changes
  // the order of the slots.
  for (size_t i = 0; i < c.wishes.size(); ++i) slots.push_back({c.wishes[i], static_cast<int>(i)});
  FanOut(slots, c.length, c.spacing);
  ASSERT_EQ(slots.size(), c.wishes.size());
  // When the loop cannot hold all the gaps, the markers share it evenly: five on a loop of 300 get
  // 300 / 5 = 60 instead of 100.
  const float wanted = std::min(c.spacing, c.length / static_cast<float>(slots.size()));
  EXPECT_GE(Closest(slots, c.length), wanted - 0.01f);
  for (const FanSlot& slot : slots) {
    EXPECT_GE(slot.place, 0.0f);
    EXPECT_LT(slot.place, c.length);
    // fmod keeps the sign of its first argument, so the length is added and the remainder taken
    // again: -10 on 2000 becomes 1990, and 4000 becomes 0.
    const float wish = std::fmod(std::fmod(c.wishes[static_cast<size_t>(slot.marker)], c.length) + c.length, c.length);
    const float d = std::abs(slot.place - wish);
    EXPECT_LE(std::min(d, c.length - d), c.mostMoved + 0.01f) << "marker " << slot.marker;
  }
}

// The last number bounds the movement. Nine markers on one spot need eight gaps of 100, 800 in
// all; spread evenly about 1000 they run from 600 to 1400, so the outermost move 400.
INSTANTIATE_TEST_SUITE_P(Cases, FanOutTest,
                         ::testing::Values(FanCase{"ApartStayPut", {100, 400, 900}, 2000, 100, 0},
                                           FanCase{"TwoOnOneSpotSplitEvenly", {500, 500}, 2000, 100, 50},
                                           FanCase{"NineOnOneSpot", std::vector<float>(9, 1000), 2000, 100, 400},
                                           FanCase{"AcrossTheLoopsStart", {1990, 5, 15}, 2000, 100, 100},
                                           FanCase{"AClusterPushesItsNeighbour", {500, 510, 520, 640}, 2000, 100, 140},
                                           FanCase{"MoreThanTheLoopHolds", {10, 20, 30, 40, 50}, 300, 100, 180},
                                           FanCase{"WishesOffTheLoopComeRound", {-10, 2010, 4000}, 2000, 100, 100}),
                         [](const auto& info) { return info.param.name; });

// A lone marker has no neighbour to keep away from, so its place must come back exactly, and an
// empty list must be accepted.
TEST(FanOutTest, OneSlotOrNoneIsLeftAsItIs) {
  std::vector<FanSlot> one{{123, 0}};
  FanOut(one, 2000, 100);
  EXPECT_EQ(one[0].place, 123);
  std::vector<FanSlot> none;
  FanOut(none, 2000, 100);
  EXPECT_TRUE(none.empty());
}

// Places are label centres, so a label 50 high stays inside an area 600 high at 575 at most. Rows
// are 54 apart, the label's height plus 4. The row above is tried before the one below, and each
// place given out counts as taken for later calls: the first label at (200, 300) moves up to 354,
// the second down to 246.
TEST(LabelPlacerTest, LabelsGoWhereTheyWishInsideTheAreaOrToTheNearestFreeSlot) {
  LabelPlacer placer;
  placer.Begin({{0, 0}, {400, 600}});
  placer.Block({{100, 280}, {300, 320}});
  const glm::vec2 size(100, 50);
  EXPECT_EQ(placer.Place({50, 100}, size), glm::vec2(50, 100));
  EXPECT_EQ(placer.Place({-80, 900}, size), glm::vec2(50, 575)) << "pulled inside the area";
  // On the blocked rectangle: the next row up is free.
  const auto moved = placer.Place({200, 300}, size);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(*moved, glm::vec2(200, 354));
  // A second label wishing for the same place goes one row further.
  EXPECT_EQ(placer.Place({200, 300}, size), glm::vec2(200, 246));
}

// Rows are counted from the place pulled inside the area, not from the raw wish at 5000, which
// would be far too many rows away. No row fits above 575, so the second label goes to 575 - 54 =
// 521.
TEST(LabelPlacerTest, AWishFarOffTheAreaStillFindsASlotBelowTheTakenEdge) {
  LabelPlacer placer;
  placer.Begin({{0, 0}, {400, 600}});
  const glm::vec2 size(380, 50);
  ASSERT_EQ(placer.Place({200, 5000}, size), glm::vec2(200, 575));
  EXPECT_EQ(placer.Place({200, 5000}, size), glm::vec2(200, 521));
}

TEST(LabelPlacerTest, ALabelGoesNoFurtherFromItsWishThanItsCallerAllows) {
  // The drift is the label's size plus 8 each way. It leaves room for one row of 54 or one column
  // of 104, but not for two.
  const glm::vec2 size(100, 50), drift(108, 58);
  struct Case {
    const char* what;
    std::vector<engine::Rect> blocked;
    glm::vec2 wish;
    std::optional<glm::vec2> placed;
  };
  const std::vector<Case> cases = {
      {"free: where it wishes", {}, {200, 300}, glm::vec2(200, 300)},
      {"taken: one row up", {{{150, 275}, {250, 325}}}, {200, 300}, glm::vec2(200, 354)},
      {"rows taken: one column over", {{{150, 221}, {250, 379}}}, {200, 300}, glm::vec2(304, 300)},
      {"everything within a label's room taken", {{{46, 221}, {354, 379}}}, {200, 300}, std::nullopt},
      {"pulled inside from further than allowed", {}, {200, 700}, std::nullopt},
      {"pulled inside from within the room", {}, {200, 620}, glm::vec2(200, 575)},
  };
  // The drift is measured from the original wish, even after pulling inside: 700 to 575 is 125,
  // more than 58, so nothing is placed, while 620 to 575 is 45 and allowed. Each case gets a new
  // placer, so no label from an earlier case is in the way.
  for (const Case& c : cases) {
    LabelPlacer placer;
    placer.Begin({{0, 0}, {400, 600}});
    for (const engine::Rect& r : c.blocked) placer.Block(r);
    EXPECT_EQ(placer.Place(c.wish, size, drift), c.placed) << c.what;
  }
}

// Touching edges do not count, so labels may lie flush against each other. Each pair is tested
// both ways round, since the answer must not depend on the order.
TEST(LabelPlacerTest, RectanglesOverlapOnlyWhenTheyShareMoreThanAnEdge) {
  const engine::Rect a{{0, 0}, {10, 10}};
  struct Case {
    engine::Rect b;
    bool overlaps;
  };
  for (const Case& c :
       {Case{{{10, 0}, {20, 10}}, false}, Case{{{-10, 0}, {0, 10}}, false}, Case{{{0, 10}, {10, 20}}, false},
        Case{{{0, -10}, {10, 0}}, false}, Case{{{9.9f, 9.9f}, {20, 20}}, true}, Case{{{2, 2}, {3, 3}}, true},
        Case{{{-5, -5}, {0.1f, 0.1f}}, true}}) {
    EXPECT_EQ(Overlaps(a, c.b), c.overlaps) << c.b.min.x << "," << c.b.min.y;
    EXPECT_EQ(Overlaps(c.b, a), c.overlaps) << c.b.min.x << "," << c.b.min.y;
  }
}

// The first label fills the whole area and no other centre would keep the second one inside, so
// the result is empty and the caller must be ready for that.
TEST(LabelPlacerTest, AFullAreaGivesNoPlaceRatherThanACoveredOne) {
  LabelPlacer placer;
  placer.Begin({{0, 0}, {100, 100}});
  ASSERT_TRUE(placer.Place({50, 50}, {100, 100}).has_value());
  EXPECT_FALSE(placer.Place({50, 50}, {100, 100}).has_value());
}

}  // namespace
