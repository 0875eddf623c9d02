/*
 * Pins the exact results of the general helpers: duration, number and distance texts, time stamps,
 * calendar comparisons, hierarchy walks, a curve, vector texts and digests. Pure conversions are
 * called directly, mostly as tables of actual and expected text handed to ExpectAll. Tests that
 * read the log or need game objects build a TestWorld, and the hierarchy tests share a fixture
 * that holds one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

#include "common/TestWorld.h"
#include "engine/core/Layers.h"
#include "foundation/Util.h"

namespace {

struct TextCase {
  std::string got;
  std::string expected;
};

void ExpectAll(const std::vector<TextCase>& cases) {
  // The index is the only clue to which row failed, and EXPECT goes on to the remaining rows after
  // a mismatch.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(Util, DurationTexts) {
  // The helpers differ in what they drop. For 3725 seconds (1 h 2 min 5 s), SecondsToMinutes
  // leaves out the hour and gives 02:05, whereas Seconds2Minute folds it into the minutes and
  // gives 62:05, cutting the fraction. 93784 seconds are 1 day, 2 h, 3 min and 4 s: the long form
  // shows all four units, the day form the largest two, and Seconds2Hour loses the day.
  ExpectAll({
      {Util::SecondsToTimeStr(0), "00:00"},
      {Util::SecondsToTimeStr(59), "00:59"},
      {Util::SecondsToTimeStr(90), "01:30"},
      {Util::SecondsToTimeStr(3600), "01:00:00"},
      {Util::SecondsToTimeStr(3725), "01:02:05"},
      {Util::SecondsToTimeStr(36000), "10:00:00"},
      {Util::SecondsToTimeStr(360000), "100:00:00"},
      {Util::SecondsToMinutes(3725), "02:05"},
      {Util::SecondsToMinutes(59), "00:59"},
      {Util::Seconds2Minute(3725.9f), "62:05"},
      {Util::Seconds2Minute(0.5f), "00:00"},
      {Util::SecondsToTimeChineseLong(93784), "1天2时3分4秒"},
      {Util::SecondsToTimeChineseLong(86400), "1天0时0分0秒"},
      {Util::SecondsToTimeChineseLong(3725), "1时2分5秒"},
      {Util::SecondsToTimeChineseLong(65), "1分5秒"},
      {Util::SecondsToTimeChineseDay(93784), "1天2时"},
      {Util::SecondsToTimeChineseDay(3725), "1时2分"},
      {Util::SecondsToTimeChineseDay(65), "1分5秒"},
      {Util::Seconds2Hour(3725), "1小时2分钟"},
      {Util::Seconds2Hour(93784), "2小时3分钟"},
  });
}

TEST(Util, NumberAndDistanceTexts) {
  // A unit is used only above its threshold, so 1000 stays plain and 1000000 is still 1000.00k,
  // while distances switch at exactly 1000. Each further suffix is another factor of 1000: ab
  // stands for 10^18, ad for 10^24 and ae for 10^27. Decimal takes a mantissa and a scale, so
  // Decimal(9999, 1) is 999.9, and without a suffix the fraction is cut, giving 999. Negative
  // values get no suffix.
  ExpectAll({
      {Util::Format(1500), "1.50k"},
      {Util::Format(2500000), "2.50m"},
      {Util::Format(1000000), "1000.00k"},
      {Util::Format(1234567), "1.23m"},
      {Util::Format(1000), "1000"},
      {Util::Format(Decimal(9999, 1)), "999"},
      {Util::Format(Decimal(10005, 1)), "1.00k"},
      {Util::Format(1005), "1.01k"},  // halves round away from zero, as decimals do
      {Util::Format(1004), "1.00k"},
      {Util::Format(-5000), "-5000"},
      {Util::Format(Decimal(-5, 1)), "0"},
      {Util::Format(3'000'000'000'000'000'000), "3.00ab"},
      {Util::Format(*Decimal::Parse("1000000000000000000000000000")), "1000.00ad"},
      {Util::Format(*Decimal::Parse("2500000000000000000000000000")), "2.50ae"},
      {Util::DistanceFormat(12.5f), "12.5M"},
      {Util::DistanceFormat(999.9f), "999.9M"},
      {Util::DistanceFormat(0.0f), "0M"},
      {Util::DistanceFormat(1000.0f), "1.00KM"},
      {Util::DistanceFormat(1500.0f), "1.50KM"},
  });
}

TEST(Util, DecimalTextParsing) {
  // The trailing zero is kept: the text becomes -1250 with scale 2, not -125 with scale 1.
  EXPECT_EQ(Decimal::Parse("-12.50")->Mantissa(), -1250);
  EXPECT_EQ(Decimal::Parse("-12.50")->Scale(), 2);
  // The last text has 29 digits and is refused, while the number test above parses one of 28.
  for (const char* bad : {"", "-", ".", "1e5", "1.2.3", "12a", "12345678901234567890123456789"}) {
    EXPECT_EQ(Decimal::Parse(bad), std::nullopt) << bad;
  }
}

TEST(Util, TimeStampsCountFromTheLocalEpoch) {
  test::TestWorld world;
  const int64_t epoch = DateTime::LocalEpoch().ticks;
  const int64_t second = DateTime::kTicksPerSecond;

  EXPECT_EQ(Util::TimeStamp2DateTime(1700000000).ticks, epoch + 1700000000 * second);
  // A tick is 100 nanoseconds, so half a second adds 5000000 ticks and, in the next check, 123
  // milliseconds add 1230000.
  EXPECT_EQ(Util::TimeStamp2DateTime(1700000000.5).ticks, epoch + 17000000005000000);
  EXPECT_EQ(Util::MilliSecTimeStampToDateTime(1700000000123).ticks, epoch + 17000000001230000);
  EXPECT_EQ(Util::MilliSecTimeStampToDateTime("1700000000123"), Util::MilliSecTimeStampToDateTime(1700000000123));
  EXPECT_EQ(world.log().Count("Error Num!"), 0);

  EXPECT_EQ(Util::TimeStamp2DateTime(1700000000123), Util::TimeStamp2DateTime(1700000000))
      << "a millisecond stamp lands on its second";
  EXPECT_EQ(world.log().Count("<color=#FF0000>Error Num! </color>"), 1);
  // The floating-point overload makes the same correction but logs with a different tag, so the
  // two counts tell the overloads apart.
  EXPECT_EQ(Util::TimeStamp2DateTime(1700000000123.0), Util::TimeStamp2DateTime(1700000000));
  EXPECT_EQ(world.log().Count("<c=#FF0000>Error Num! </c>"), 1);

  // NaN and both infinities fall back to the epoch, with one log line each.
  for (const double broken : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(Util::TimeStamp2DateTime(broken), DateTime::LocalEpoch()) << broken;
  }
  EXPECT_EQ(world.log().Count("time stamp is not a number"), 3);

  EXPECT_EQ(Util::MilliSecTimeStampToDateTime("12ab"), std::nullopt);
  EXPECT_TRUE(world.log().Contains("\"12ab\" is not a millisecond time stamp"));

  EXPECT_EQ(Util::DateTime2TimeStamp(Util::TimeStamp2DateTime(1700000000)), 1700000000);
  // Half a second past 90 still gives 90: the fraction is cut, not rounded up.
  EXPECT_EQ(Util::Tick2TimeStamp(epoch + 90 * second + second / 2), 90);
  // The test goes by size alone, and 10^13 is the smallest value that counts as ticks.
  EXPECT_FALSE(Util::isTick(9999999999999));
  EXPECT_TRUE(Util::isTick(10000000000000));
  EXPECT_DOUBLE_EQ(Util::SystemTicksToSecond(25'000'000), 2.5);
  EXPECT_DOUBLE_EQ(Util::SystemTicksToDay(DateTime::kTicksPerDay * 3), 3.0);
  EXPECT_EQ(Util::SystemSecondToTicks(2.5), 25'000'000);
  // 1e-8 seconds is a tenth of a tick and comes out as zero.
  EXPECT_EQ(Util::SystemSecondToTicks(1e-8), 0);
}

TEST(Util, LocalEpochFollowsTheTimeZone) {
  const char* saved = std::getenv("TZ");
  // The text is copied because the pointer from getenv may become invalid once setenv changes the
  // variable.
  const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
  // POSIX zone texts count westward, so CST-8 lies eight hours east of UTC and the local epoch
  // reads 08:00.
  setenv("TZ", "CST-8", 1);
  // Changing the environment is not enough by itself; tzset makes the C library take up the new
  // zone.
  tzset();
  EXPECT_EQ(DateTime::LocalEpoch(), DateTime::FromCalendar(1970, 1, 1, 8, 0, 0));
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(DateTime::LocalEpoch(), DateTime::FromCalendar(1970, 1, 1));
  EXPECT_EQ(DateTime::FromCalendar(1970, 1, 1).ticks, 621355968000000000) << "ticks since year 1";
  // The zone belongs to the whole process, so later tests would inherit it. The checks above are
  // EXPECTs, which carry on after a mismatch, so this point is reached even then. An unset
  // variable is removed again, since an empty one is a different setting.
  if (before) {
    setenv("TZ", before->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(Util, CalendarWeeksAndDays) {
  EXPECT_EQ(DateTime::FromCalendar(2024, 1, 1).IsoWeekday(), 1);
  EXPECT_EQ(DateTime::FromCalendar(2024, 1, 7).IsoWeekday(), 7);
  EXPECT_EQ(DateTime::FromCalendar(2024, 12, 31).DayOfYear(), 366);
  EXPECT_EQ(DateTime::FromCalendar(2023, 12, 31).DayOfYear(), 365);
  EXPECT_EQ(DateTime::FromCalendar(2024, 2, 29).DayOfYear(), 60) << "February counts from the year's start";
  EXPECT_EQ(DateTime::FromCalendar(2024, 2, 29).IsoWeekday(), 4);
  EXPECT_EQ(DateTime::FromCalendar(2024, 3, 1).DayOfYear(), 61);

  struct WeekCase {
    DateTime start, end;
    bool sameWeek;
  };
  // Weeks run from Monday to Sunday, whatever the distance in days: 1 to 7 January 2024 is one
  // week, while Saturday the 6th and Monday the 8th are two days apart and fall in different ones.
  const WeekCase weeks[] = {
      {DateTime::FromCalendar(2024, 1, 1, 10), DateTime::FromCalendar(2024, 1, 3, 9), true},
      {DateTime::FromCalendar(2024, 1, 1), DateTime::FromCalendar(2024, 1, 7, 23), true},
      {DateTime::FromCalendar(2024, 1, 6, 12), DateTime::FromCalendar(2024, 1, 8, 12), false},
      {DateTime::FromCalendar(2024, 1, 1), DateTime::FromCalendar(2024, 1, 8), false},
  };
  for (const auto& c : weeks) EXPECT_EQ(Util::IsInSameWeek(c.start, c.end), c.sameWeek) << c.end.ticks;

  // 31 + 28 + 5 and 31 + 29 + 4 both make 64, so callers that care about the year must compare it
  // themselves.
  EXPECT_TRUE(Util::IsSameDay(DateTime::FromCalendar(2023, 3, 5, 1), DateTime::FromCalendar(2024, 3, 4, 23)))
      << "day 64 of both years; the year is not compared";
  EXPECT_FALSE(Util::IsSameDay(DateTime::FromCalendar(2024, 1, 1, 23), DateTime::FromCalendar(2024, 1, 2)));
}

TEST(Util, DisplayWidthCountsWideCharactersDouble) {
  // Characters outside ASCII count two each, however many bytes they take, and so does the
  // question mark: "a?b" is 1 + 2 + 1.
  const std::pair<const char*, int> cases[] = {{"", 0}, {"abc", 3}, {"a?b", 4}, {"恐龙", 4}, {"é", 2}, {"🦖x", 3}};
  for (const auto& [text, width] : cases) EXPECT_EQ(Util::GetStrLength(text), width) << text;
}

// The world is a member, so each test gets a fresh one, and the raw Transform pointers stay usable
// until the test ends.
class HierarchyTest : public testing::Test {
 protected:
  engine::Transform* Make(const std::string& name, engine::Transform* parent = nullptr) {
    engine::Transform* t = &world.engine().CreateObject(name).transform();
    // Children keep the order in which they are attached, so the order of Make calls decides the
    // walks checked below.
    if (parent) t->SetParent(parent);
    return t;
  }
  static int LayerOf(engine::Transform* t) { return t->gameObject().layer; }

  test::TestWorld world;
};

TEST_F(HierarchyTest, ChangeLayerReachesEveryDescendant) {
  auto* root = Make("root");
  auto* child = Make("child", root);
  auto* grandchild = Make("grandchild", child);
  Util::ChangeLayer(root, 5);
  EXPECT_EQ(LayerOf(root), 5);
  EXPECT_EQ(LayerOf(child), 5);
  EXPECT_EQ(LayerOf(grandchild), 5);
}

TEST_F(HierarchyTest, ClashLayerSparesMassUnlessItsParentIsAHull) {
  // The game names the layer when it registers its components.
  const int kMassLayer = world.engine().layers().NameToLayer("Mass");
  ASSERT_GE(kMassLayer, 0);

  auto* ship = Make("Ship");
  auto* shipMass = Make("Mass", ship);
  auto* body = Make("Body", ship);
  auto* bodyMass = Make("Mass", body);
  auto* hull = Make("BigHULL", ship);
  auto* hullMass = Make("Mass", hull);
  auto* deck = Make("Deck", hull);
  auto* deckMass = Make("Mass", deck);

  // A Mass object goes to its own layer unless its direct parent's name contains HULL; the other
  // descendants take layer 6. BigHULL shows that the word need not be the whole name.
  Util::ChangeClashObjLayer(ship, 6);

  EXPECT_EQ(LayerOf(ship), 0) << "the walk starts below T";
  EXPECT_EQ(LayerOf(shipMass), kMassLayer);
  EXPECT_EQ(LayerOf(body), 6);
  EXPECT_EQ(LayerOf(bodyMass), kMassLayer);
  EXPECT_EQ(LayerOf(hull), 6);
  EXPECT_EQ(LayerOf(hullMass), 6) << "a hull's direct Mass child takes the given layer";
  EXPECT_EQ(LayerOf(deck), 6);
  EXPECT_EQ(LayerOf(deckMass), kMassLayer) << "decided by its own parent's name";
}

TEST_F(HierarchyTest, WalksAreDepthFirstInChildOrder) {
  auto* root = Make("root");
  auto* a = Make("A", root);
  Make("X", a);
  Make("A2", a);
  auto* b = Make("X", root);

  std::vector<std::string> visited;
  // The starting transform is not visited here, whereas GetTransform below also tests the one it
  // starts from.
  Util::DoForAllChild(root, [&visited](engine::Transform* t) { visited.push_back(t->gameObject().name); });
  EXPECT_EQ(visited, (std::vector<std::string>{"A", "X", "A2", "X"}));

  EXPECT_EQ(Util::GetTransform(root, "root"), root);
  EXPECT_EQ(Util::GetTransform(root, "X"), a->GetChild(0)) << "the first match depth first, not the shallow one";
  EXPECT_EQ(Util::GetTransform(b, "X"), b);
  EXPECT_EQ(Util::GetTransform(root, "missing"), nullptr);

  // A null parent is logged and ends the call before the null callback could be used.
  Util::DoForAllChild(nullptr, nullptr);
  EXPECT_EQ(world.log().Count("Parent Is null!"), 1);
}

TEST(Util, BezierCurve) {
  const glm::vec3 p0(0, 0, 0), p1(2, 4, 0), p2(4, 0, 8);
  EXPECT_EQ(Util::BezierCurve(p0, p1, p2, 0.0f), p0);
  EXPECT_EQ(Util::BezierCurve(p0, p1, p2, 1.0f), p2);
  // At one half the weights are 0.25, 0.5 and 0.25, so x is 0 + 1 + 1, y is 0 + 2 + 0 and z is 0 +
  // 0 + 2. These values are exact in floating point, which allows plain equality.
  EXPECT_EQ(Util::BezierCurve(p0, p1, p2, 0.5f), glm::vec3(2, 2, 2));
}

TEST(Util, VectorTextForms) {
  test::TestWorld world;
  // At most one decimal is written, so 0.25 becomes 0.2 and such a value does not survive a round
  // trip; the one below does because -2.5 fits. A 1 is written as 1.0, while 0, 10, 20 and 100
  // carry no decimal.
  ExpectAll({
      {Util::Vector3ToString({1, 0, 20}), "1.0*0*20"},
      {Util::Vector3ToString({10, 0, -2.5f}), "10*0*-2.5"},
      {Util::Vector3ToString({0.25f, 100, 3.14f}), "0.2*100*3.1"},
  });
  EXPECT_EQ(Util::StringToVector3("1.0*0*20"), glm::vec3(1, 0, 20));
  EXPECT_EQ(Util::StringToVector3(Util::Vector3ToString({10, 0, -2.5f})), glm::vec3(10, 0, -2.5f));
  EXPECT_EQ(Util::ParseVector3("(1.5, -2, 3)"), glm::vec3(1.5f, -2, 3));
  // Brackets are optional, numbers after the third are ignored, and empty text gives zero without
  // a warning.
  EXPECT_EQ(Util::ParseVector3("4,5,6,7"), glm::vec3(4, 5, 6));
  EXPECT_EQ(Util::ParseVector3(""), glm::vec3(0));
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Warning), 0);

  // Malformed text also gives zero, so the log line is what tells it from a genuine zero vector.
  EXPECT_EQ(Util::StringToVector3("1*2"), glm::vec3(0));
  EXPECT_EQ(Util::ParseVector3("(1, two, 3)"), glm::vec3(0));
  EXPECT_EQ(world.log().Count("is not a vector"), 2);
}

TEST(Util, DigestsAndIdentifiers) {
  test::TestWorld world;
  EXPECT_EQ(Util::Md5Func("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::Md5Func(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Util::Md5Func("恐龙"), "2efd08f8eff02fcd46187de2ae034f23") << "digest of the UTF-8 bytes";

  const std::string first = Util::GetUniqueIdentifier();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(Util::GetUniqueIdentifier(), first);
}

}  // namespace
