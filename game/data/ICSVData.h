#pragma once
// Base of the game's read-only tables: one table text from "Data/CSV/", loaded through the resource
// loader when the table is first used, looked up by property name and row id.
// A data error (missing text, short row, repeated key, a number column that does not parse) leaves
// the table empty after one error line, so every lookup yields the empty text or 0.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boot/ResourceMgr.h"
#include "data/CsvFormat.h"
#include "engine/log/Log.h"
#include "foundation/SingletonBase.h"

template <class T>
class ICSVData : public SingletonBase<T> {
 public:
  static constexpr std::string_view path = "Data/CSV/";

  std::unordered_map<std::string, std::string> DataTable;
  std::vector<csv::Row> levelArray;
  std::vector<std::string> idList;
  int DataRow = 0;

  /// Loads "Data/CSV/" + fileName through ResourceMgr::LoadCSV; false after one error line.
  bool InitData(const std::string& fileName) {
    tableName_ = fileName;
    std::optional<engine::TextAsset> asset = ResourceMgr::Instance()->LoadCSV(std::string(path) + fileName);
    if (!asset) {
      engine::Log::Error(tableName_ + ": table text " + std::string(path) + fileName + " missing");
      Clear();
      return false;
    }
    return ParseData(csv::DropUtf8Bom(asset->text));
  }

  /// Parses a table text in place of the current content; false after one error line.
  bool ParseData(std::string_view text) {
    using namespace csv;
    std::vector<Row> rows = SplitRows(text, LineBreaks::CarriageReturnElseLineFeed);
    std::optional<Index> index = IndexRows(rows, tableName_);
    Clear();
    if (!index) return false;
    levelArray = std::move(rows);
    DataTable = std::move(index->table);
    idList = std::move(index->ids);
    DataRow = index->dataRow;
    return true;
  }

  virtual int GetDataRow() { return DataRow; }
  virtual std::vector<std::string>& GetIDList() { return idList; }
  virtual std::string GetProperty(std::string_view name, int id) { return GetProperty(name, std::to_string(id)); }
  /// The value under name + "_" + id, or the empty text.
  virtual std::string GetProperty(std::string_view name, std::string_view id) {
    csv::BuildKey(keysb, name, id);
    const auto found = DataTable.find(keysb);
    return found == DataTable.end() ? std::string() : found->second;
  }

  /// 0 for an empty or missing value; 0 after an error line for one that is not a whole number.
  int GetPropertyToInt(std::string_view name, int id) {
    const std::string value = GetProperty(name, id);
    if (value.empty()) return 0;
    if (std::optional<int> number = csv::ParseInt(value)) return *number;
    LogNotNumber(name, std::to_string(id), value, "a whole number");
    return 0;
  }
  /// 0 for an empty or missing value; 0 after an error line for one that is not a number.
  float GetPropertyToFloat(std::string_view name, int id) {
    const std::string value = GetProperty(name, id);
    if (value.empty()) return 0;
    if (std::optional<float> number = csv::ParseFloat(value)) return *number;
    LogNotNumber(name, std::to_string(id), value, "a number");
    return 0;
  }
  std::string GetPropertyToString(std::string_view name, int id) { return GetProperty(name, id); }

  /// Does nothing; calling it through Instance() makes the table load now.
  void JustInit() {}

 protected:
  /// Every non-empty value of these columns must be a whole number; otherwise one error line and an empty table.
  bool RequireIntColumns(std::initializer_list<std::string_view> columns) {
    for (std::string_view column : columns) {
      for (const std::string& id : idList) {
        const std::string value = GetProperty(column, id);
        if (value.empty() || csv::ParseInt(value)) continue;
        LogNotNumber(column, id, value, "a whole number");
        Clear();
        return false;
      }
    }
    return true;
  }

  /// Rows must be numbered 1, 2, ... in text order, as the tables look them up; otherwise one error line and an empty
  /// table.
  bool RequireNumberedRows() {
    for (size_t i = 0; i < idList.size(); ++i) {
      const std::string due = std::to_string(i + 1);
      if (idList[i] == due) continue;
      const int line = csv::LocateRow(levelArray, idList[i]).value_or(0);
      engine::Log::Error(csv::DescribeCell(tableName_, {line, 1}) + "id \"" + idList[i] + "\" where " + due +
                         " is due");
      Clear();
      return false;
    }
    return true;
  }

  /// One error line for the cell of column in the row of id, then an empty table.
  void FailAtCell(std::string_view column, std::string_view id, const std::string& reason) {
    engine::Log::Error(PlaceOf(column, id) + reason);
    Clear();
  }

  void Clear() {
    DataTable.clear();
    levelArray.clear();
    idList.clear();
    DataRow = 0;
  }

 private:
  std::string PlaceOf(std::string_view column, std::string_view id) const {
    if (auto place = csv::LocateCell(levelArray, column, id)) {
      return csv::DescribeCell(tableName_, *place);
    }
    return tableName_ + ": " + std::string(column) + " of id " + std::string(id) + ": ";
  }

  void LogNotNumber(std::string_view column, std::string_view id, const std::string& value, std::string_view kind) {
    engine::Log::Error(PlaceOf(column, id) + std::string(column) + " \"" + value + "\" is not " + std::string(kind));
  }

  std::string tableName_ = "table";
  std::string keysb;
};
