/*
 * Checks conversions between delimited text and lists, sets, enumerations and vectors, and the
 * small edits on arrays. A conversion takes the whole text or nothing: one bad item gives an empty
 * collection, or a zero vector, and a log line. Tests that expect log lines first create a test
 * world, whose log they read.
 */
#include <gtest/gtest.h>

#include "common/TestWorld.h"
#include "foundation/ConvertTool.h"

enum class Tint { Red = 0, Green = 1, Blue = 2 };

// Gives the enumeration the names used for reading and writing its values. A specialization has to
// be declared in the namespace of its template, so this stands outside the anonymous one, and
// before its first use.
template <>
struct EnumNames<Tint> {
  // The size must match the entries: a larger one would compile and leave an entry with an empty
  // name.
  static constexpr std::array<std::pair<std::string_view, Tint>, 3> values{
      {{"Red", Tint::Red}, {"Green", Tint::Green}, {"Blue", Tint::Blue}}};
};

namespace {

TEST(ConvertTool, TextToCollections) {
  test::TestWorld world;
  EXPECT_EQ(ConvertTool::StringToAnyTypeArray<int>("1,2,3", ','), (std::vector<int>{1, 2, 3}));
  // Spaces around a number and a leading plus sign are accepted.
  EXPECT_EQ(ConvertTool::StringToAnyTypeList<int>(" 4, +5,-6 ", ','), (std::vector<int>{4, 5, -6}));
  EXPECT_EQ(ConvertTool::StringToAnyTypeArray<float>("1.5|2", '|'), (std::vector<float>{1.5f, 2.0f}));
  EXPECT_EQ(ConvertTool::StringToAnyTypeArray<bool>("True,false", ','), (std::vector<bool>{true, false}));
  // An empty piece between separators is kept as an item of its own.
  EXPECT_EQ(ConvertTool::StringToAnyTypeArray<std::string>("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
  // An enumeration item may be a name or a number, so 1 becomes Green.
  EXPECT_EQ(ConvertTool::StringToAnyEnumList<Tint>("Red,Blue, 1", ','),
            (std::vector<Tint>{Tint::Red, Tint::Blue, Tint::Green}));
  EXPECT_EQ(ConvertTool::StringToAnyTypeHash<int>("1,2,2", ','), (std::unordered_set<int>{1, 2}));
  // Empty text means no items. That is a valid input, so it logs no warning.
  EXPECT_TRUE(ConvertTool::StringToAnyTypeArray<int>("", ',').empty());
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Warning), 0);

  // The readable 1 is dropped along with the bad item.
  EXPECT_TRUE(ConvertTool::StringToAnyTypeArray<int>("1,x", ',').empty());
  EXPECT_TRUE(ConvertTool::StringToAnyTypeArray<int>("1,99999999999", ',').empty()) << "beyond 32 bits";
  EXPECT_TRUE(ConvertTool::StringToAnyEnumList<Tint>("Red,red", ',').empty()) << "names match exactly";
  // One line for each of the three failed calls.
  EXPECT_EQ(world.log().Count("does not convert"), 3);
}

TEST(ConvertTool, CollectionsToText) {
  EXPECT_EQ(ConvertTool::AnyTypeArrayToString(std::vector<int>{1, 2, 3}, ", "), "1, 2, 3");
  EXPECT_EQ(ConvertTool::AnyTypeListToString(std::vector<int>{}, ","), "");
  // Truth values are written with a capital letter.
  EXPECT_EQ(ConvertTool::AnyTypeArrayToString(std::vector<bool>{true, false}, "|"), "True|False");
  // Floats take their shortest form: 2.0 becomes 2.
  EXPECT_EQ(ConvertTool::AnyTypeArrayToString(std::vector<float>{1.5f, 2.0f, 0.1f}, ";"), "1.5;2;0.1");
  // A value without a name is written as its number.
  EXPECT_EQ(ConvertTool::AnyTypeArrayToStringArray(std::vector<Tint>{Tint::Blue, static_cast<Tint>(7)}),
            (std::vector<std::string>{"Blue", "7"}));
  const std::vector<std::string> words{"a", "b"};
  EXPECT_EQ(ConvertTool::AnyTypeArrayToString(words, "+"), "a+b");
}

TEST(ConvertTool, ArrayEdits) {
  test::TestWorld world;
  const std::vector<int> items{1, 2, 1};
  EXPECT_EQ(ConvertTool::AnyTypeArrayToList(items), items);
  EXPECT_EQ(ConvertTool::AnyTypeArrayAddItem(items, 9), (std::vector<int>{1, 2, 1, 9}));
  EXPECT_TRUE(ConvertTool::AnyTypeArrayContainItem(items, 2));
  EXPECT_FALSE(ConvertTool::AnyTypeArrayContainItem(items, 3));
  EXPECT_EQ(ConvertTool::AnyTypeArrayRemoveItem(items, 1), (std::vector<int>{2, 1})) << "the first one only";
  EXPECT_EQ(ConvertTool::AnyTypeArrayRemoveItem(items, 5), items);
  // Index 1 is the 2 in the middle, so both 1s stay.
  EXPECT_EQ(ConvertTool::AnyTypeArrayRemoveItemByIndex(items, 1), (std::vector<int>{1, 1}));
  EXPECT_EQ(items, (std::vector<int>{1, 2, 1})) << "array edits leave the original alone";

  // 3 is the length and so one past the last index. An index out of range changes nothing and is
  // logged.
  EXPECT_EQ(ConvertTool::AnyTypeArrayRemoveItemByIndex(items, 3), items);
  EXPECT_EQ(ConvertTool::AnyTypeArrayRemoveItemByIndex(items, -1), items);
  EXPECT_EQ(world.log().Count("is outside an array of 3"), 2);

  // Unlike the array calls, which return a new array, this one changes the list passed in, again
  // removing just the first match.
  std::vector<int> list{4, 5, 4};
  ConvertTool::AnyTypeListRemoveItem(list, 4);
  EXPECT_EQ(list, (std::vector<int>{5, 4}));
}

TEST(ConvertTool, Vectors) {
  test::TestWorld world;
  // The last argument says whether the text is wrapped in brackets, which are then removed before
  // splitting; both square and round ones work.
  EXPECT_EQ(ConvertTool::StringToVector3("[1|2|3]", '|', true), glm::vec3(1, 2, 3));
  EXPECT_EQ(ConvertTool::StringToVector3("1|2.5|-3", '|', false), glm::vec3(1, 2.5f, -3));
  // The first separator splits the vectors, the second their components.
  EXPECT_EQ(ConvertTool::StringToVector3Array("(1,2,3);(4,5,6)", ';', ','),
            (std::vector<glm::vec3>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_TRUE(ConvertTool::StringToVector3Array("", ';', ',').empty());
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Warning), 0);

  // Two components are too few. Empty text fails as well for a single vector, though it is a valid
  // empty array above.
  EXPECT_EQ(ConvertTool::StringToVector3("(1,2)", ',', true), glm::vec3(0));
  EXPECT_EQ(ConvertTool::StringToVector3("", ',', true), glm::vec3(0));
  EXPECT_EQ(world.log().Count("is not a vector"), 2);
}

}  // namespace
