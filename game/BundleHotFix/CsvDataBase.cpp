/*
 * Holds a table twice: levelArray keeps the rows in order for writing back, and DataTable maps
 * each property and id to its value for quick lookup. Loading fills both from assetString, or
 * empties both on failure. SetProperty and AddRowWithoutId change the two together, whereas
 * AddRowData touches only the rows. Edits check everything first, so a refused one leaves the
 * table as it was.
 */
#include "BundleHotFix/CsvDataBase.h"

#include <iterator>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace BundleHotFix {

bool CsvDataBase::InitDataFromPath(const std::string& path) {
  label_ = path;
  std::string text;
  std::string error;
  if (!engine::ReadWholeFile(path, text, &error)) {
    engine::Log::Error(path + ": table file not read (" + error + ")");
    // Drops the earlier table as well, so a failed read can't leave old rows under the new label.
    assetString.clear();
    levelArray.clear();
    DataTable = {};
    DataRow = 0;
    return false;
  }
  // A byte order mark left in place would become part of the first header cell.
  assetString = csv::DropUtf8Bom(text);
  return LoadData();
}

bool CsvDataBase::InitFromString(std::string str, std::string label) {
  label_ = std::move(label);
  assetString = std::move(str);
  return LoadData();
}

bool CsvDataBase::LoadData() {
  std::vector<csv::Row> rows = csv::SplitRows(assetString, csv::LineBreaks::CarriageReturn);
  std::optional<csv::Index> index = csv::IndexRows(rows, label_);
  // The old table goes before the index is checked, so malformed text leaves an empty table rather
  // than the previous one.
  levelArray.clear();
  DataTable = {};
  DataRow = 0;
  if (!index) return false;
  levelArray.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  DataTable = std::move(index->table);
  DataRow = index->dataRow;
  return true;
}

std::string CsvDataBase::GetProperty(std::string_view name, int id) { return GetProperty(name, std::to_string(id)); }

std::string CsvDataBase::GetProperty(std::string_view name, std::string_view id) {
  // key_ is a shared scratch buffer that each lookup and edit overwrites, so even reading changes
  // the object.
  csv::BuildKey(key_, name, id);
  const auto found = DataTable.find(key_);
  return found == DataTable.end() ? std::string() : found->second;
}

csv::Row* CsvDataBase::GetRowData(int index) {
  if (index < 0 || static_cast<size_t>(index) >= levelArray.size()) {
    engine::Log::Warning("out of range");
    return nullptr;
  }
  return &levelArray[static_cast<size_t>(index)];
}

// A comma or carriage return inside a cell would split it into other cells or rows when written back.
bool CsvDataBase::RejectSeparators(std::string_view value) const {
  if (value.find_first_of(",\r") == std::string_view::npos) return false;
  engine::Log::Warning(label_ + ": a cell may hold no comma or carriage return");
  return true;
}

void CsvDataBase::SetProperty(int row, int col, const std::string& strValue) {
  // The column is checked against the header and the row itself, because AddRowData takes rows of
  // any width. The row test comes first: it proves levelArray[0] exists.
  const bool inTable = row >= 0 && col >= 0 && static_cast<size_t>(row) < levelArray.size() &&
                       static_cast<size_t>(col) < levelArray[0].size() &&
                       static_cast<size_t>(col) < levelArray[static_cast<size_t>(row)].size();
  if (!inTable) {
    engine::Log::Warning("out of range");
    return;
  }
  if (RejectSeparators(strValue)) return;
  csv::Row& cells = levelArray[static_cast<size_t>(row)];
  cells[static_cast<size_t>(col)] = strValue;
  // Keyed by the trimmed id, as the reader keys it, so a CR+LF table stays readable after a change.
  csv::BuildKey(key_, levelArray[0][static_cast<size_t>(col)], csv::TrimId(cells[0]));
  DataTable[key_] = strValue;
}

void CsvDataBase::SetProperty(int id, std::string_view property, const std::string& strValue) {
  const std::string idText = std::to_string(id);
  int col = -1;
  int row = -1;
  if (!levelArray.empty()) {
    const csv::Row& header = levelArray[0];
    // The first header cell with this name wins, and likewise the first row with this id below.
    // Both stay -1 when nothing matches or the table is empty.
    for (size_t c = 0; c < header.size() && col < 0; ++c) {
      if (header[c] == property) col = static_cast<int>(c);
    }
    // Starts at 1 to skip the header; ids are trimmed so that a line feed kept from CR+LF text
    // does not hide a match.
    for (size_t r = 1; r < levelArray.size() && row < 0; ++r) {
      if (!levelArray[r].empty() && csv::TrimId(levelArray[r][0]) == idText) row = static_cast<int>(r);
    }
  }
  if (col < 0 || row < 0) {
    engine::Log::Warning("not id or property");
    return;
  }
  SetProperty(row, col, strValue);
}

void CsvDataBase::AddRowWithoutId(const std::vector<std::string>& rowData) {
  // The added 1 is the id cell, which rowData leaves out: a header of 3 cells takes at most 2
  // values.
  if (levelArray.empty() || rowData.size() + 1 > levelArray[0].size()) {
    engine::Log::Warning("out of range");
    return;
  }
  for (const std::string& cell : rowData) {
    if (RejectSeparators(cell)) return;
  }
  const std::string id = std::to_string(DataRow + 1);
  // DataRow counts rows and is not the highest id: with the ids 1 and 3 it is 2, so the next id,
  // 3, is already taken and the row is refused.
  for (size_t r = 1; r < levelArray.size(); ++r) {
    if (!levelArray[r].empty() && csv::TrimId(levelArray[r][0]) == id) {
      engine::Log::Warning(label_ + ": id " + id + " is already in the table");
      return;
    }
  }
  csv::Row row;
  row.reserve(rowData.size() + 1);
  row.push_back(id);
  const csv::Row& header = levelArray[0];
  for (size_t i = 0; i < rowData.size(); ++i) {
    row.push_back(rowData[i]);
    // The header is shifted by one past the id column: for the header id,name,cost and the new id
    // 4, the values go under name_4 and cost_4.
    csv::BuildKey(key_, header[i + 1], id);
    DataTable[key_] = rowData[i];
  }
  levelArray.push_back(std::move(row));
  ++DataRow;
}

void CsvDataBase::AddRowData(const csv::Row& dataList, int index) {
  const bool append = index == -1;
  if (!append && (index < 0 || static_cast<size_t>(index) > levelArray.size())) {
    engine::Log::Warning("out of range");
    return;
  }
  for (const std::string& cell : dataList) {
    if (RejectSeparators(cell)) return;
  }
  if (append || static_cast<size_t>(index) == levelArray.size()) {
    levelArray.push_back(dataList);
  } else {
    // Inserting before the end of a deque invalidates references to its elements, so pointers from
    // GetRowData must be fetched again.
    levelArray.insert(levelArray.begin() + index, dataList);
  }
}

std::string CsvDataBase::GetTotalString() const {
  std::string text;
  if (levelArray.empty()) return text;
  const size_t width = levelArray[0].size();
  for (size_t r = 0; r < levelArray.size(); ++r) {
    const csv::Row& row = levelArray[r];
    // Rows of another width are left out of the text but stay in levelArray.
    if (row.size() != width) continue;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += ',';
      text += row[c];
    }
    if (r + 1 < levelArray.size()) text += '\r';
  }
  return text;
}

}  // namespace BundleHotFix
