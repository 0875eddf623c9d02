#pragma once
// The table text format shared by the game's read-only tables and the module's writable table:
// lines of comma-separated cells, a header of property names, rows keyed by the id in cell 0.
// No quoting, no escapes. Depends on: the engine log only.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace csv {

using Row = std::vector<std::string>;

enum class LineBreaks {
  CarriageReturn,              // the resource lists: CR only
  CarriageReturnElseLineFeed,  // the game tables: CR, or LF when the text has no CR
};

/// The text's lines split into cells, every line kept (header, blank rows).
std::vector<Row> SplitRows(std::string_view text, LineBreaks breaks);

/// Text decoded from a file or an asset: a leading UTF-8 byte order mark is not part of it.
std::string_view DropUtf8Bom(std::string_view text);

/// Cell 0 of a data row with blanks, tabs, CR and LF removed from both ends.
std::string_view TrimId(std::string_view cell);

/// A row that is skipped and not counted: cell 0 empty or exactly one line feed.
bool IsBlankRow(const Row& row);

/// Appends property + "_" + id to key (cleared first), so a caller can reuse one buffer.
void BuildKey(std::string& key, std::string_view property, std::string_view id);

struct Index {
  std::unordered_map<std::string, std::string> table;
  std::vector<std::string> ids;
  int dataRow = 0;
};

/// The keyed values of rows; nothing after one error line "<label>: line L, cell C: <reason>"
/// for a short row, a repeated id, a repeated property or any other repeated key.
std::optional<Index> IndexRows(const std::vector<Row>& rows, std::string_view label);

/// Line and cell (both from 1) of the value of property for id, or nothing.
struct CellPlace {
  int line = 0;
  int cell = 0;
};
std::optional<CellPlace> LocateCell(const std::vector<Row>& rows, std::string_view property, std::string_view id);
/// Line (from 1) of the first data row of id, or nothing.
std::optional<int> LocateRow(const std::vector<Row>& rows, std::string_view id);

/// "<label>: line L, cell C: " — the start of every error line about one cell.
std::string DescribeCell(std::string_view label, CellPlace place);

/// A 32-bit decimal integer; surrounding white space and one sign allowed.
std::optional<int> ParseInt(std::string_view text);
/// A finite decimal float with "." as separator; surrounding white space and one sign allowed.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace csv
