// The hot update's writable table: cells changed and rows appended are written back exactly as read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BundleHotFix/CsvDataBase.h"
#include "common/TestWorld.h"
#include "engine/io/AtomicFile.h"

namespace {

// Edits one cell and appends one row, then checks the written text and both ways of giving an id,
// as a number and as text.
TEST(CsvDataBase, SetThenAddWritesTheTableBack) {
  test::TestWorld world;
  BundleHotFix::CsvDataBase list;
  ASSERT_TRUE(list.InitFromString("id,bundleName,versionCode\r1,a,3"));
  list.SetProperty(1, "versionCode", "4");
  // The row is given without its id. The table puts the next one, 2, in front, so the two cells
  // fill the three columns.
  list.AddRowWithoutId({"b", "1"});
  EXPECT_EQ(list.GetTotalString(), "id,bundleName,versionCode\r1,a,4\r2,b,1");
  // The header is not counted.
  EXPECT_EQ(list.GetDataRow(), 2);
  EXPECT_EQ(list.GetProperty("versionCode", 1), "4");
  EXPECT_EQ(list.GetProperty("bundleName", "2"), "b");
}

TEST(CsvDataBase, SplitsAtCarriageReturnsOnlyAndKeepsLineFeedsForTheWriteBack) {
  test::TestWorld world;
  BundleHotFix::CsvDataBase lf;
  // Without a carriage return the whole text is one line, so all of its cells belong to the header
  // and the load still succeeds.
  ASSERT_TRUE(lf.InitFromString("id,Name\n1,Alpha\n2,Beta\n"));
  EXPECT_EQ(lf.GetDataRow(), 0) << "one line: a header only";

  BundleHotFix::CsvDataBase crlf;
  const std::string text = "id,Name\r\n1,Alpha\r\n2,Beta";
  ASSERT_TRUE(crlf.InitFromString(text));
  EXPECT_EQ(crlf.GetDataRow(), 2);
  EXPECT_EQ(crlf.GetProperty("Name", 2), "Beta");
  // The line feed stays at the front of the first cell, which is how the text can be written back
  // unchanged. The key is trimmed, so looking up id 2 works all the same.
  EXPECT_EQ(crlf.GetRowData(1)->at(0), "\n1");
  EXPECT_EQ(crlf.GetTotalString(), text);

  // Changing a cell of a CR+LF table keys it by the trimmed id, so lookups see the change.
  crlf.SetProperty(2, "Name", "Gamma");
  EXPECT_EQ(crlf.GetProperty("Name", 2), "Gamma");
  EXPECT_EQ(crlf.GetTotalString(), "id,Name\r\n1,Alpha\r\n2,Gamma");

  // A trailing line break leaves a last row that is not written, but its separator is.
  BundleHotFix::CsvDataBase trailing;
  ASSERT_TRUE(trailing.InitFromString("id,Name\r\n1,Alpha\r\n"));
  EXPECT_EQ(trailing.GetTotalString(), "id,Name\r\n1,Alpha\r");
}

// The resource-list update keeps the rows it looked up while it appends the server's new packs.
TEST(CsvDataBase, RowsHandedOutStayValidWhileRowsAreAppended) {
  test::TestWorld world;
  BundleHotFix::CsvDataBase list;
  ASSERT_TRUE(list.InitFromString("id,bundleName,versionCode\r1,a,3"));
  // These pointers are held across all the additions below. If the table kept its rows in storage
  // that moves when it grows, they would dangle.
  csv::Row* header = list.GetRowData(0);
  csv::Row* first = list.GetRowData(1);
  ASSERT_NE(first, nullptr);

  // These rows get the ids 2 to 501, enough to force the storage to grow several times.
  for (int i = 0; i < 500; ++i) list.AddRowWithoutId({"pack" + std::to_string(i), "1"});
  // Position -1 appends at the end.
  list.AddRowData({"502", "tail", "1"}, -1);
  // The count is 501, since the row added just before has no key and is not counted. Adding 2
  // gives 503, the first position past the header and the 502 rows, so this is an append as well.
  list.AddRowData({"503", "end", "1"}, list.GetDataRow() + 2);

  // The same address as before, not just equal contents.
  EXPECT_EQ(list.GetRowData(1), first);
  EXPECT_EQ(first->at(1), "a");
  EXPECT_EQ(header->at(2), "versionCode");
  EXPECT_EQ(list.GetRowData(503)->at(1), "end");
}

TEST(CsvDataBase, EditsOutsideTheTableChangeNothing) {
  test::TestWorld world;
  BundleHotFix::CsvDataBase list;
  ASSERT_TRUE(list.InitFromString("id,bundleName,versionCode\r1,a,3"));
  const std::string before = list.GetTotalString();

  // The first call names an unknown id, the second an unknown column. Each is logged once.
  list.SetProperty(9, "versionCode", "4");
  list.SetProperty(1, "md5", "4");
  EXPECT_EQ(world.log().Count("not id or property"), 2);
  // With two numbers the cell is given by row and column position, not by id. The table has rows 0
  // and 1 and columns 0 to 2.
  list.SetProperty(2, 1, "x");
  list.SetProperty(1, 3, "x");
  list.SetProperty(-1, 0, "x");
  // With the id in front this would make four cells for three columns.
  list.AddRowWithoutId({"b", "1", "extra"});
  list.AddRowData({"3", "c", "1"}, 7);
  EXPECT_EQ(list.GetRowData(5), nullptr);
  // Three cell edits, two row additions and one read of a missing row make six.
  EXPECT_EQ(world.log().Count("out of range"), 6);
  // A comma inside a cell would read back as two cells, so the edit is refused.
  list.SetProperty(1, "bundleName", "a,b");
  EXPECT_EQ(world.log().Count("a cell may hold no comma or carriage return"), 1);

  EXPECT_EQ(list.GetTotalString(), before);
  EXPECT_EQ(list.GetDataRow(), 1);
  EXPECT_EQ(list.GetProperty("versionCode", 1), "3");
}

// Inserts by position and shows what such rows lack: they are written out, but they are not
// counted and cannot be found by id.
TEST(CsvDataBase, AddRowDataInsertsRowsWithoutKeys) {
  test::TestWorld world;
  BundleHotFix::CsvDataBase list;
  ASSERT_TRUE(list.InitFromString("id,bundleName,versionCode\r1,a,3"));
  list.AddRowData({"2", "b", "5"}, -1);
  // Position 1 is right below the header, so the existing row moves down by one.
  list.AddRowData({"0", "z", "1"}, 1);
  EXPECT_EQ(list.GetTotalString(), "id,bundleName,versionCode\r0,z,1\r1,a,3\r2,b,5");
  EXPECT_EQ(list.GetDataRow(), 1);
  EXPECT_EQ(list.GetProperty("bundleName", 2), "");
}

TEST(CsvDataBase, AShortRowOrRepeatedIdFailsTheLoadAndLeavesTheTableEmpty) {
  test::TestWorld world;
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "ResourceInfoData.csv";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "id,bundleName,versionCode\r1,a,3\r1,b,4"));
  BundleHotFix::CsvDataBase list;
  EXPECT_FALSE(list.InitDataFromPath(file.string()));
  EXPECT_EQ(world.log().Count(file.string() + ": line 3, cell 1: id \"1\" repeats line 2"), 1);
  EXPECT_EQ(list.GetDataRow(), 0);
  EXPECT_EQ(list.GetProperty("bundleName", 1), "");
  // A failed load must leave no half-read table, since writing that back would lose rows of the
  // file.
  EXPECT_EQ(list.GetTotalString(), "") << "nothing to write back over the file";
  EXPECT_FALSE(list.assetString.empty()) << "the text read is kept";

  // The second argument is the name the log uses for text that did not come from a file.
  EXPECT_FALSE(list.InitFromString("id,bundleName,versionCode\r1,a", "list"));
  EXPECT_EQ(world.log().Count("list: line 2, cell 3: row has 2 cells, header has 3"), 1);
  EXPECT_EQ(list.GetProperty("bundleName", 1), "");

  EXPECT_FALSE(list.InitDataFromPath((dir.path() / "absent.csv").string()));
  EXPECT_EQ(world.log().Count("absent.csv: table file not read"), 1);
  // One error for each of the three failed loads, and no further ones from the lookups in between.
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 3);
}

// Found by fuzzing: a second byte order mark after the first changed the text at every write and read.
TEST(CsvDataBase, WrittenTextReadsBackToTheSameText) {
  test::TestWorld world;
  std::string fuzzed;
  ASSERT_TRUE(engine::ReadWholeFile(std::filesystem::path(DINO_FIXTURES_DIR) / "csv/fuzz-double-bom.csv", fuzzed));
  BundleHotFix::CsvDataBase first;
  ASSERT_TRUE(first.InitFromString(fuzzed));
  // Not compared with the input, because the first read may normalise it. What counts is that a
  // second read and write change nothing more.
  const std::string written = first.GetTotalString();
  BundleHotFix::CsvDataBase second;
  ASSERT_TRUE(second.InitFromString(written));
  EXPECT_EQ(second.GetTotalString(), written);
  // The rows are compared too, since two different tables could produce the same text.
  EXPECT_EQ(second.DataTable, first.DataTable);
}

}  // namespace
