#pragma once
// The module's writable table (the resource lists): read a file or a text, change cells, append
// rows, write the whole table back. Rows split at carriage returns only and keep their cells exactly
// as split, so a CR+LF text keeps its line feeds at the start of each row and writes them back.
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/CsvFormat.h"

namespace BundleHotFix {

class CsvDataBase {
 public:
  std::unordered_map<std::string, std::string> DataTable;
  /// A deque, so a row handed out by GetRowData stays where it is while rows are appended.
  std::deque<csv::Row> levelArray;
  int DataRow = 0;
  std::string assetString;

  virtual ~CsvDataBase() = default;

  /// Reads the whole file at path and loads it; false (one error line) when unreadable or malformed.
  bool InitDataFromPath(const std::string& path);
  /// Loads str; label names the table in error lines.
  bool InitFromString(std::string str, std::string label = "CsvDataBase");
  /// Parses assetString. On a data error the table is left empty (assetString keeps the text), so a
  /// caller must not write a failed table back over its file.
  bool LoadData();

  int GetDataRow() const { return DataRow; }
  virtual std::string GetProperty(std::string_view name, int id);
  /// The value under name + "_" + id, or the empty text.
  virtual std::string GetProperty(std::string_view name, std::string_view id);

  /// The stored row at index (0 is the header), live; null with "out of range" when there is none.
  /// It stays valid while rows are appended (AddRowWithoutId, AddRowData at the end) and until the next load.
  csv::Row* GetRowData(int index);

  /// Sets one stored cell and its key; "out of range" and no change for a cell outside the table.
  void SetProperty(int row, int col, const std::string& strValue);
  /// Sets the cell of property in the row of id; "not id or property" and no change when either is missing.
  void SetProperty(int id, std::string_view property, const std::string& strValue);
  /// Appends a row numbered DataRow + 1 holding rowData after its id.
  void AddRowWithoutId(const std::vector<std::string>& rowData);
  /// Inserts a row at index, or appends it for -1; keys and DataRow are left as they are.
  void AddRowData(const csv::Row& dataList, int index);

  /// The table as text: rows of the header's width joined by ",", separated by single carriage returns.
  std::string GetTotalString() const;

  void JustInit() {}

 private:
  bool RejectSeparators(std::string_view value) const;

  std::string label_ = "CsvDataBase";
  std::string key_;
};

}  // namespace BundleHotFix
