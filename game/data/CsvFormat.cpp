/*
 * Turns CSV text into rows and then into an index from "property_id" keys to cell texts, and
 * parses number cells strictly. Text passes through DropUtf8Bom and SplitRows to IndexRows, which
 * takes the first row as the header and the first cell of each later row as its id. A malformed
 * table is logged and refused whole, never indexed in part. LocateRow and LocateCell find the
 * place of a value again, so that messages can name it, with lines and cells counted from 1.
 */
#include "data/CsvFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/log/Log.h"

namespace csv {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Returns one piece more than there are separators: "a,,b" gives "a", "" and "b", and empty text
// gives one empty piece. The pieces are views, so the text must outlive them.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Quotes have no special meaning, so a cell cannot contain a comma.
Row SplitCells(std::string_view line) {
  Row row;
  for (std::string_view cell : SplitAt(line, ',')) row.emplace_back(cell);
  return row;
}

std::string_view TrimWhiteSpace(std::string_view text, std::string_view whiteSpace) {
  const size_t first = text.find_first_not_of(whiteSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(whiteSpace);
  return text.substr(first, last - first + 1);
}

// Number cells allow the white space a hand-edited sheet leaves around a value.
std::string_view TrimNumber(std::string_view text) { return TrimWhiteSpace(text, " \t\r\n\v\f"); }

// One leading sign; returns true for a minus. The rest must start with what the number needs.
bool TakeSign(std::string_view& text) {
  // False means either a plus or no sign at all. Only one sign is taken: "--5" leaves "-5", which
  // the parsers then refuse.
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

void LogRowError(std::string_view label, int line, int cell, const std::string& reason) {
  engine::Log::Error(DescribeCell(label, {line, cell}) + reason);
}

}  // namespace

std::string_view DropUtf8Bom(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  return text;
}

std::vector<Row> SplitRows(std::string_view text, LineBreaks breaks) {
  // With "\r\n" breaks, every line after the first keeps a leading "\n". TrimId strips it from
  // ids, and IsBlankRow knows a lone "\n" as an empty line.
  std::vector<std::string_view> lines = SplitAt(text, '\r');
  // One piece means that the text holds no "\r" at all; only then is "\n" tried.
  if (breaks == LineBreaks::CarriageReturnElseLineFeed && lines.size() <= 1) lines = SplitAt(text, '\n');
  std::vector<Row> rows;
  rows.reserve(lines.size());
  for (std::string_view line : lines) rows.push_back(SplitCells(line));
  return rows;
}

std::string_view TrimId(std::string_view cell) { return TrimWhiteSpace(cell, " \t\r\n"); }

// Only the first cell decides, so a row with an empty id is skipped even if later cells hold text.
bool IsBlankRow(const Row& row) { return row.empty() || row[0].empty() || row[0] == "\n"; }

// "cn" and "3" give "cn_3". The caller's buffer is reused, which spares an allocation for each
// cell.
void BuildKey(std::string& key, std::string_view property, std::string_view id) {
  key.clear();
  key.reserve(property.size() + 1 + id.size());
  key.append(property).append(1, '_').append(id);
}

// No rows gives an empty index, while nothing at all means the table was refused.
std::optional<Index> IndexRows(const std::vector<Row>& rows, std::string_view label) {
  Index index;
  if (rows.empty()) return index;
  const Row& header = rows[0];
  const size_t width = header.size();

  // The keys are views into rows, which stays unchanged during the call.
  std::unordered_map<std::string_view, size_t> propertyCells;
  for (size_t c = 1; c < width; ++c) {
    auto [at, added] = propertyCells.emplace(header[c], c);
    if (!added) {
      LogRowError(label, 1, static_cast<int>(c + 1),
                  "property \"" + header[c] + "\" repeats cell " + std::to_string(at->second + 1));
      return std::nullopt;
    }
  }

  std::unordered_map<std::string_view, size_t> idLines;
  std::string key;
  for (size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (IsBlankRow(row)) continue;
    const int line = static_cast<int>(r + 1);
    // A longer row is accepted and its extra cells are ignored. With a header of 3 cells, a row of
    // 2 is reported at cell 3, the first one missing.
    if (row.size() < width) {
      LogRowError(label, line, static_cast<int>(row.size() + 1),
                  "row has " + std::to_string(row.size()) + " cells, header has " + std::to_string(width));
      return std::nullopt;
    }
    const std::string_view id = TrimId(row[0]);
    if (auto [at, added] = idLines.emplace(id, r); !added) {
      LogRowError(label, line, 1, "id \"" + std::string(id) + "\" repeats line " + std::to_string(at->second + 1));
      return std::nullopt;
    }
    for (size_t c = 1; c < width; ++c) {
      BuildKey(key, header[c], id);
      // Keys can clash even when properties and ids are unique: "a_b" with id "c" and "a" with id
      // "b_c" both give "a_b_c".
      if (!index.table.emplace(key, row[c]).second) {
        LogRowError(label, line, static_cast<int>(c + 1), "key \"" + key + "\" repeats");
        return std::nullopt;
      }
    }
    index.ids.emplace_back(id);
    // Blank rows are not counted, so dataRow equals the number of ids and not the last line
    // number.
    ++index.dataRow;
  }
  return index;
}

std::optional<int> LocateRow(const std::vector<Row>& rows, std::string_view id) {
  for (size_t r = 1; r < rows.size(); ++r) {
    if (!IsBlankRow(rows[r]) && TrimId(rows[r][0]) == id) return static_cast<int>(r + 1);
  }
  return std::nullopt;
}

std::optional<CellPlace> LocateCell(const std::vector<Row>& rows, std::string_view property, std::string_view id) {
  if (rows.empty()) return std::nullopt;
  const Row& header = rows[0];
  // 0 stands for not found, since cell 0 holds the id and is not a property.
  size_t column = 0;
  for (size_t c = 1; c < header.size() && column == 0; ++c) {
    if (header[c] == property) column = c;
  }
  const std::optional<int> line = LocateRow(rows, id);
  if (column == 0 || !line || rows[static_cast<size_t>(*line - 1)].size() <= column) return std::nullopt;
  return CellPlace{*line, static_cast<int>(column + 1)};
}

std::string DescribeCell(std::string_view label, CellPlace place) {
  return std::string(label) + ": line " + std::to_string(place.line) + ", cell " + std::to_string(place.cell) + ": ";
}

std::optional<int> ParseInt(std::string_view text) {
  text = TrimNumber(text);
  const bool negative = TakeSign(text);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // The whole text must be used up, so "12a" and "1.5" are refused instead of cut short.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The negative range reaches one further: "-2147483648" parses, "2147483648" does not. The
  // 64-bit magnitude holds both without overflow.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) return std::nullopt;
  const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return static_cast<int>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
  text = TrimNumber(text);
  const bool negative = TakeSign(text);
  // from_chars would also take "inf" and "nan"; a table value is a plain decimal.
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return std::nullopt;
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // "1e3" parses as 1000, while "1e99" is out of float's range and a lone "." has no digits, so
  // both give nothing.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace csv
