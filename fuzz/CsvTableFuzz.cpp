// Feeds arbitrary text to both table readers and checks what must hold for any text:
// a load either succeeds without an error line or fails with exactly one and leaves the table empty;
// every value reads back as its cell; a written table reads back to the same keys and writes the
// same text again. Edits with out-of-range positions must change nothing and never crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "BundleHotFix/CsvDataBase.h"
#include "data/CsvFormat.h"
#include "data/ICSVData.h"
#include "engine/log/Log.h"

namespace {

#define FUZZ_CHECK(cond)                                                      \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

class FuzzTable : public ICSVData<FuzzTable> {};

engine::LogCapture& Capture() {
  static engine::LogCapture capture;
  return capture;
}

void CheckGameTable(std::string_view text) {
  Capture().Clear();
  FuzzTable table;
  const bool loaded = table.ParseData(text);
  FUZZ_CHECK(Capture().CountAt(engine::LogLevel::Error) == (loaded ? 0 : 1));
  if (!loaded) {
    FUZZ_CHECK(table.DataRow == 0 && table.DataTable.empty() && table.idList.empty());
    return;
  }
  FUZZ_CHECK(table.DataRow == static_cast<int>(table.idList.size()));
  const csv::Row& header = table.levelArray.at(0);
  FUZZ_CHECK(table.DataTable.size() == table.idList.size() * (header.size() - 1));
  size_t idAt = 0;
  for (size_t r = 1; r < table.levelArray.size(); ++r) {
    const csv::Row& row = table.levelArray[r];
    if (csv::IsBlankRow(row)) continue;
    const std::string& id = table.idList.at(idAt++);
    for (size_t c = 1; c < header.size(); ++c) FUZZ_CHECK(table.GetProperty(header[c], id) == row.at(c));
  }
  FUZZ_CHECK(idAt == table.idList.size());
  for (int id = 0; id <= table.DataRow + 1; ++id) {
    for (size_t c = 1; c < header.size(); ++c) {
      const int whole = table.GetPropertyToInt(header[c], id);
      table.GetPropertyToFloat(header[c], id);
      if (auto again = csv::ParseInt(std::to_string(whole))) FUZZ_CHECK(*again == whole);
    }
  }
}

void CheckResourceList(std::string_view text) {
  Capture().Clear();
  BundleHotFix::CsvDataBase list;
  const bool loaded = list.InitFromString(std::string(text), "fuzz");
  FUZZ_CHECK(Capture().CountAt(engine::LogLevel::Error) == (loaded ? 0 : 1));
  if (!loaded) {
    FUZZ_CHECK(list.DataRow == 0 && list.DataTable.empty() && list.levelArray.empty());
    return;
  }
  const std::string written = list.GetTotalString();
  BundleHotFix::CsvDataBase reread;
  FUZZ_CHECK(reread.InitFromString(written, "fuzz"));
  for (const auto& [key, value] : reread.DataTable) {
    const auto original = list.DataTable.find(key);
    FUZZ_CHECK(original != list.DataTable.end() && original->second == value);
  }
  FUZZ_CHECK(reread.GetTotalString() == written);

  // Edits at positions drawn from the text, in and out of range.
  const size_t rows = list.levelArray.size();
  const auto pick = [&text](size_t at, size_t range) {
    return static_cast<int>(static_cast<unsigned char>(text[at % text.size()]) % (range + 3)) - 1;
  };
  const int row = pick(0, rows);
  const int col = pick(1, list.levelArray[0].size());
  const size_t before = list.levelArray.size();
  list.SetProperty(row, col, "7");
  list.SetProperty(row, "versionCode", "8");
  FUZZ_CHECK(list.levelArray.size() == before);
  list.AddRowWithoutId(std::vector<std::string>(static_cast<size_t>(pick(2, 4) + 1), "b"));
  list.AddRowData({"x", "y"}, pick(3, rows));
  list.GetRowData(pick(4, rows));
  list.GetTotalString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckGameTable(text);
  if (!text.empty()) CheckResourceList(text);
  return 0;
}
