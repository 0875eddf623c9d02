// The game's read-only tables: the text format, line endings, blank rows, numbers and data errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestWorld.h"
#include "data/ICSVData.h"
#include "engine/io/AtomicFile.h"

namespace {

// The using declaration makes InitData callable from the tests, so a table of any name can be
// loaded.
class ProbeTable : public ICSVData<ProbeTable> {
 public:
  using ICSVData::InitData;
};

struct TextCase {
  const char* what;
  const char* text;
};

// Every text below holds the same two rows: ids 1 and 2, Beta for Name of 2.
const TextCase kTwoRowTexts[] = {
    {"CR+LF line ends", "id,Name\r\n1,Alpha\r\n2,Beta\r\n"},
    {"LF only", "id,Name\n1,Alpha\n2,Beta\n"},
    {"CR only, no trailing break", "id,Name\r1,Alpha\r2,Beta"},
    {"two trailing CR+LF", "id,Name\r\n1,Alpha\r\n2,Beta\r\n\r\n"},
    {"blank line between rows (LF)", "id,Name\n1,Alpha\n\n2,Beta\n\n"},
    {"blank line between rows (CR+LF)", "id,Name\r\n1,Alpha\r\n\r\n2,Beta\r\n"},
    {"blanks around the id", "id,Name\n 1\t,Alpha\n2 ,Beta\n"},
    {"extra cells ignored", "id,Name\n1,Alpha,x,y\n2,Beta,z\n"},
};

// Parses each text directly, without a file. The ids are looked up both as a number and as text,
// and the error count shows that blank rows and extra cells are not reported.
TEST(ICSVData, LineEndingsAndBlankRowsGiveTheSameTable) {
  test::TestWorld world;
  for (const TextCase& c : kTwoRowTexts) {
    SCOPED_TRACE(c.what);
    ProbeTable table;
    ASSERT_TRUE(table.ParseData(c.text));
    EXPECT_EQ(table.GetDataRow(), 2);
    EXPECT_EQ(table.GetIDList(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(table.GetProperty("Name", 2), "Beta");
    EXPECT_EQ(table.GetProperty("Name", "1"), "Alpha");
    EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
  }
}

TEST(ICSVData, ValuesKeepTheirBlanksAndNumbersParseAroundThem) {
  test::TestWorld world;
  ProbeTable table;
  // The blanks, the plus sign and the exponent are there on purpose: the stored text keeps them,
  // while the number lookups read " 5 " as 5, "+7" as 7 and "1e2" as 100.
  ASSERT_TRUE(table.ParseData("id,Count,Rate,Name\n3, 5 ,-2.5,  Gold\n4,+7,1e2,x\n"));
  EXPECT_EQ(table.GetProperty("Count", 3), " 5 ");
  EXPECT_EQ(table.GetPropertyToInt("Count", 3), 5);
  EXPECT_EQ(table.GetPropertyToInt("Count", 4), 7);
  EXPECT_FLOAT_EQ(table.GetPropertyToFloat("Rate", 3), -2.5f);
  EXPECT_FLOAT_EQ(table.GetPropertyToFloat("Rate", 4), 100.0f);
  EXPECT_EQ(table.GetProperty("Name", 3), "  Gold");
  EXPECT_EQ(table.GetPropertyToString("Name", 3), "  Gold");

  // Lookups of what the table lacks are not errors.
  EXPECT_EQ(table.GetProperty("Count", 9), "");
  EXPECT_EQ(table.GetPropertyToInt("Count", 9), 0);
  EXPECT_EQ(table.GetPropertyToFloat("Missing", 3), 0.0f);
  // The number 3 finds the row with id "3", but the text "03" does not, since ids are not compared
  // as numbers.
  EXPECT_EQ(table.GetProperty("Count", "03"), "") << "ids match as exact text";
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
}

// The whole cell has to be a number, so "12abc" gives 0 and not 12. 99999999999 consists of digits
// but lies above 2147483647, the largest 32-bit value.
TEST(ICSVData, AValueThatIsNoNumberGivesZeroAndNamesItsCell) {
  test::TestWorld world;
  ProbeTable table;
  ASSERT_TRUE(table.ParseData("id,Count\n1,12abc\n2,99999999999\n"));
  EXPECT_EQ(table.GetPropertyToInt("Count", 1), 0);
  EXPECT_EQ(table.GetPropertyToInt("Count", 2), 0) << "out of 32-bit range";
  EXPECT_EQ(table.GetPropertyToFloat("Count", 1), 0.0f);
  EXPECT_EQ(world.log().Count("line 2, cell 2: Count \"12abc\" is not a whole number"), 1);
  EXPECT_EQ(world.log().Count("line 3, cell 2: Count \"99999999999\""), 1);
  // Reading the same cell as a float reports it again in other words, "a number" instead of "a
  // whole number".
  EXPECT_EQ(world.log().Count("line 2, cell 2: Count \"12abc\" is not a number"), 1);
}

// One faulty table text with the exact error line it has to produce, position included.
struct BadTextCase {
  const char* what;
  const char* text;
  const char* errorLine;
};

const BadTextCase kBadTexts[] = {
    {"short row", "id,Name,Desc\n1,a,b\n2,only\n", "probe: line 3, cell 3: row has 2 cells, header has 3"},
    {"repeated id", "id,Name\n1,a\n2,b\n 1,c\n", "probe: line 4, cell 1: id \"1\" repeats line 2"},
    {"repeated property", "id,Name,Name\n1,a,b\n", "probe: line 1, cell 3: property \"Name\" repeats cell 2"},
    {"repeated key across columns", "id,a_b,a\nc,1,2\nb_c,3,4\n", "probe: line 3, cell 3: key \"a_b_c\" repeats"},
};

TEST(ICSVData, ADataErrorStopsTheLoadWithOneLineAndLeavesTheTableEmpty) {
  for (const BadTextCase& c : kBadTexts) {
    SCOPED_TRACE(c.what);
    test::TempDir assets;
    std::filesystem::create_directories(assets.path() / "Resources/Data/CSV");
    ASSERT_TRUE(engine::WriteFileAtomically(assets.path() / "Resources/Data/CSV/probe.csv", c.text));
    // Built for each case after its file is written, so the log holds the errors of this text
    // alone.
    test::TestWorld tableWorld({.assetsDir = assets.path()});
    ProbeTable table;
    // Fills the table first, so that the failed load has an old row to clear away.
    table.ParseData("id,Name\n1,kept\n");
    EXPECT_FALSE(table.InitData("probe"));
    // Loading stops at the first fault, which therefore leaves a single error in the log.
    EXPECT_EQ(tableWorld.log().CountAt(engine::LogLevel::Error), 1);
    EXPECT_EQ(tableWorld.log().Count(c.errorLine), 1);
    EXPECT_EQ(table.GetDataRow(), 0);
    EXPECT_TRUE(table.GetIDList().empty());
    EXPECT_EQ(table.GetProperty("Name", 1), "") << "nothing of the old or the bad table stays";
    EXPECT_EQ(table.GetPropertyToInt("Name", 1), 0);
  }
}

TEST(ICSVData, LoadsThroughTheResourceLoaderAndReportsAMissingText) {
  test::TempDir assets;
  std::filesystem::create_directories(assets.path() / "Resources/Data/CSV");
  // The text starts with the three bytes of the UTF-8 byte order mark, followed by the header.
  ASSERT_TRUE(engine::WriteFileAtomically(assets.path() / "Resources/Data/CSV/probe.csv",
                                          "\xEF\xBB\xBFid,Name\r\n1,Alpha\r\n"));
  test::TestWorld world({.assetsDir = assets.path()});
  ProbeTable table;
  ASSERT_TRUE(table.InitData("probe"));
  EXPECT_EQ(table.GetProperty("Name", 1), "Alpha");
  // A mark left in the text would become part of the first header cell, which would then no longer
  // equal "id".
  EXPECT_EQ(table.levelArray.at(0).at(0), "id") << "a byte order mark is not part of the text";

  // The table still holds Alpha from the load above, so the row count of 0 below shows that a
  // missing text empties it too.
  EXPECT_FALSE(table.InitData("absent"));
  EXPECT_EQ(world.log().Count("absent: table text Data/CSV/absent missing"), 1);
  EXPECT_EQ(table.GetDataRow(), 0);
}

}  // namespace
