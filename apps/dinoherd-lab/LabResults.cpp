/*
 * Writes the finished matches as CSV text, one line per row, in an order that depends on the plan
 * and not on which match finished first. The header and the rows are built by separate loops, so a
 * column added to one must be added at the same place in the other.
 */
#include "dinoherd-lab/LabResults.h"

#include <algorithm>
#include <cstdio>

namespace dinolab {
namespace {

// Quotes only where a comma, quote or line break demands it, and doubles inner quotes: a"b becomes
// "a""b".
std::string Cell(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

// Takes the rows by value, so sorting leaves the caller's list as it was.
std::string ResultsCsv(const LabPlan& plan, std::vector<LabRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const LabRow& a, const LabRow& b) {
    return a.configuration != b.configuration ? a.configuration < b.configuration : a.seed < b.seed;
  });
  std::string csv = "configuration,herds";
  for (const std::string& name : plan.tuningNames) csv += "," + Cell(name);
  csv += ",seed,ending,seconds,rank,player_size,eliminations";
  for (int i = 0; i < kMostHerds; ++i) csv += ",herd" + std::to_string(i) + "_size";
  csv += "\n";
  for (const LabRow& row : rows) {
    const LabConfiguration& config = plan.configurations[row.configuration];
    const MatchOutcome& match = row.outcome;
    csv += Cell(config.label) + "," + std::to_string(config.herds);
    // Lines up with the header because the values follow the order of tuningNames.
    for (const auto& value : config.values) csv += "," + Decimal(value.second);
    csv += "," + std::to_string(row.seed) + "," + Cell(match.ending) + "," + Decimal(match.seconds) + "," +
           std::to_string(match.rank) + "," + std::to_string(match.herds.empty() ? 0 : match.herds.front().size) + "," +
           std::to_string(match.Eliminations());
    // Every row gets all the size columns: a match of 3 herds writes three sizes and seven empty
    // cells.
    for (int i = 0; i < kMostHerds; ++i) {
      csv += ",";
      if (i < static_cast<int>(match.herds.size())) csv += std::to_string(match.herds[static_cast<size_t>(i)].size);
    }
    csv += "\n";
  }
  return csv;
}

}  // namespace dinolab
