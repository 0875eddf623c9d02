/*
 * Builds the report page as one string from the plan and the finished rows. LabReportHtml wraps
 * both in a Matches object, which the chart functions and the summary table share to look up the
 * herd count of a row and the colour series of a herd count. A chart function first gathers its
 * numbers, then sets the scales of an SvgChart, and only then asks it for coordinates, adds the
 * marks and renders it. The marks also carry their numbers as data- attributes, so the figures can
 * be read from the page without measuring shapes.
 */
#include "dinoherd-lab/LabReport.h"

#include <algorithm>
#include <map>
#include <set>

#include "dinoherd-lab/Statistics.h"
#include "dinoherd-lab/SvgChart.h"

namespace dinolab {
namespace {

// One colour per herd count, far enough apart to tell the series of a chart from each other.
const char* const kColours[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759", "#76b7b2",
                                "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#3b3b3b"};

// Wraps around after the last colour. A plan's herd counts are distinct and run from 1 to 10, so
// its series get a colour each.
const char* Colour(size_t series) { return kColours[series % std::size(kColours)]; }

// Puts the value in as it is, so it must not contain a double quote. Text for display goes through
// Escaped instead.
std::string Attr(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }
std::string Attr(const char* name, double value) { return Attr(name, Short(value)); }

// SVG's y grows downwards, so y is the top edge. data is appended as finished attributes and must
// begin with a space. A negative height is invalid in SVG and is raised to 0.
std::string Rect(double x, double y, double width, double height, const std::string& fill, const std::string& data) {
  return "<rect" + Attr("x", x) + Attr("y", y) + Attr("width", width) + Attr("height", std::max(0.0, height)) +
         Attr("fill", fill) + data + "/>";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& stroke) {
  return "<line" + Attr("x1", x1) + Attr("y1", y1) + Attr("x2", x2) + Attr("y2", y2) + Attr("stroke", stroke) +
         " stroke-width=\"1.5\"/>";
}

// x is the middle of the text, not its left edge, because of the middle anchor.
std::string Label(double x, double y, const std::string& text) {
  return "<text class=\"value\"" + Attr("x", x) + Attr("y", y) + " text-anchor=\"middle\">" + Escaped(text) + "</text>";
}

/// The rows grouped as the charts need them.
class Matches {
 public:
  // Keeps references, so the plan and the rows must outlive this object. The herd counts come from
  // the plan and not from the rows, so a count whose matches all failed still keeps its place and
  // the others keep their colours.
  Matches(const LabPlan& plan, const std::vector<LabRow>& rows) : plan_(plan), rows_(rows) {
    for (const LabConfiguration& config : plan.configurations) herdCounts_.insert(config.herds);
  }

  const std::set<int>& HerdCounts() const { return herdCounts_; }
  // The position in ascending order: with counts 3, 6 and 10, herds 6 gives 1. The count must be
  // one of the plan's.
  size_t Series(int herds) const {
    return static_cast<size_t>(std::distance(herdCounts_.begin(), herdCounts_.find(herds)));
  }
  int Herds(const LabRow& row) const { return plan_.configurations[row.configuration].herds; }
  const std::vector<LabRow>& Rows() const { return rows_; }
  const LabPlan& Plan() const { return plan_; }

 private:
  const LabPlan& plan_;
  const std::vector<LabRow>& rows_;
  std::set<int> herdCounts_;
};

std::string RankChart(const Matches& matches, int herds) {
  std::vector<int> counts(static_cast<size_t>(herds), 0);
  for (const LabRow& row : matches.Rows()) {
    // Place 1 goes to index 0. ReadLine refuses a rank outside 1 to the match's herd count, and
    // PlayAll drops matches whose herd count differs from the plan's, so the index fits.
    if (matches.Herds(row) == herds) ++counts[static_cast<size_t>(row.outcome.rank - 1)];
  }
  SvgChart chart("rank-herds-" + std::to_string(herds), "rank",
                 "The player's place in matches of " + std::to_string(herds) + " herds");
  chart.SetValues(0, *std::max_element(counts.begin(), counts.end()), "matches");
  std::vector<std::string> places;
  for (int rank = 1; rank <= herds; ++rank) places.push_back(std::to_string(rank));
  chart.SetCategories(places, "place (1 is the largest herd)");
  const std::string colour = Colour(matches.Series(herds));
  for (int rank = 1; rank <= herds; ++rank) {
    const size_t i = static_cast<size_t>(rank - 1);
    // The bar takes 70% of its category and is centred: in a category 100 wide with its middle at
    // 50, it runs from 15 to 85.
    const double width = chart.CategoryWidth() * 0.7, x = chart.CategoryMiddle(i) - width / 2;
    const double top = chart.Y(counts[i]);
    chart.Add(
        Rect(x, top, width, chart.Y(0) - top, colour,
             " class=\"bar\"" + Attr("data-herds", herds) + Attr("data-rank", rank) + Attr("data-count", counts[i])));
    // The count stands 4 units above the bar, which is a smaller y.
    chart.Add(Label(chart.CategoryMiddle(i), top - 4, std::to_string(counts[i])));
  }
  return chart.Render();
}

std::string EliminationChart(const Matches& matches) {
  // Reading a missing entry with [] creates it as 0, so the drawing loop below gets a bar of
  // height 0 for combinations that did not occur.
  std::map<int, std::map<int, int>> counts;  // herds -> eliminations -> matches
  int most = 0;
  for (const LabRow& row : matches.Rows()) {
    ++counts[matches.Herds(row)][row.outcome.Eliminations()];
    most = std::max(most, row.outcome.Eliminations());
  }
  SvgChart chart("eliminations", "eliminations", "Herds eliminated per match");
  int tallest = 0;
  for (const auto& [herds, byCount] : counts) {
    for (const auto& [eliminated, n] : byCount) tallest = std::max(tallest, n);
  }
  chart.SetValues(0, tallest, "matches");
  std::vector<std::string> names;
  // Every number from 0 to the highest gets a category, even one that no match reached, so the
  // category index equals the number of eliminations.
  for (int e = 0; e <= most; ++e) names.push_back(std::to_string(e));
  chart.SetCategories(names, "herds eliminated in the match");
  // The bars of all herd counts share 80% of a category. With a category 100 wide, its middle at
  // 50 and two herd counts, the group is 80 and each share 40, so the bars start at 10 and 50. The
  // factor 0.92 below leaves a gap between neighbours.
  const double group = chart.CategoryWidth() * 0.8;
  const double width = group / static_cast<double>(matches.HerdCounts().size());
  for (int herds : matches.HerdCounts()) {
    const size_t series = matches.Series(herds);
    chart.AddLegend(std::to_string(herds) + " herds", Colour(series));
    for (int e = 0; e <= most; ++e) {
      const int n = counts[herds][e];
      const double x = chart.CategoryMiddle(static_cast<size_t>(e)) - group / 2 + width * static_cast<double>(series);
      chart.Add(
          Rect(x, chart.Y(n), width * 0.92, chart.Y(0) - chart.Y(n), Colour(series),
               " class=\"bar\"" + Attr("data-herds", herds) + Attr("data-eliminations", e) + Attr("data-count", n)));
    }
  }
  return chart.Render();
}

// Draws the vertical line from least to greatest, the box between the quartiles and the median
// across it. The caller chooses the horizontal place; the chart must already have its values set,
// as Y is used throughout.
std::string Box(const SvgChart& chart, double middle, double width, const std::vector<double>& sizes,
                const std::string& colour, const std::string& data) {
  const Quartiles q = QuartilesOf(sizes);
  const std::string numbers = data + Attr("data-count", static_cast<double>(sizes.size())) +
                              Attr("data-least", q.least) + Attr("data-lower", q.lower) +
                              Attr("data-median", q.median) + Attr("data-upper", q.upper) +
                              Attr("data-greatest", q.greatest);
  std::string out = "<g class=\"box\"" + numbers + ">";
  out += Line(middle, chart.Y(q.least), middle, chart.Y(q.greatest), colour);
  // The upper quartile has the smaller y, so the box starts there and its height is lower minus
  // upper in chart coordinates.
  out += Rect(middle - width / 2, chart.Y(q.upper), width, chart.Y(q.lower) - chart.Y(q.upper), colour,
              " fill-opacity=\"0.35\"" + Attr("stroke", colour));
  out += Line(middle - width / 2, chart.Y(q.median), middle + width / 2, chart.Y(q.median), colour);
  return out + "</g>";
}

std::string SizeChart(const Matches& matches) {
  std::map<int, std::vector<double>> player, rivals;
  // Starting at 1 keeps the axis from collapsing when every final size is 0.
  double largest = 1;
  for (const LabRow& row : matches.Rows()) {
    const int herds = matches.Herds(row);
    // Index 0 is the player, since ReadLine insists that the first herd of the line begins with
    // "player ".
    for (size_t i = 0; i < row.outcome.herds.size(); ++i) {
      const double size = row.outcome.herds[i].size;
      (i == 0 ? player : rivals)[herds].push_back(size);
      largest = std::max(largest, size);
    }
  }
  SvgChart chart("sizes", "sizes", "Final herd sizes: the player's (solid) and the rivals' (pale)");
  chart.SetValues(0, largest, "herd size");
  std::vector<std::string> names;
  for (int herds : matches.HerdCounts()) names.push_back(std::to_string(herds) + " herds");
  chart.SetCategories(names, "matches of");
  // The two boxes of a category sit 0.65 widths either side of its middle. At the full width of 60
  // the centres are 39 units away on each side, which leaves a gap of 18 between the boxes.
  const double width = std::min(60.0, chart.CategoryWidth() * 0.3);
  size_t i = 0;
  for (int herds : matches.HerdCounts()) {
    const std::string colour = Colour(matches.Series(herds));
    const double middle = chart.CategoryMiddle(i++);
    chart.Add(Box(chart, middle - width * 0.65, width, player[herds], colour,
                  Attr("data-herds", herds) + Attr("data-who", "player")));
    // Matches with a single herd have no rivals, so the second box is left out.
    if (!rivals[herds].empty()) {
      chart.Add(Box(chart, middle + width * 0.65, width, rivals[herds], "#9aa4ad",
                    Attr("data-herds", herds) + Attr("data-who", "rivals")));
    }
  }
  return chart.Render();
}

// axis indexes both tuningNames and each configuration's values, which works because Combine
// appends the values in the order of the names. values holds the distinct values in ascending
// order, so the line runs from the lowest to the highest.
std::string TuningChart(const Matches& matches, size_t axis, const std::vector<double>& values) {
  const std::string& name = matches.Plan().tuningNames[axis];
  SvgChart chart("tuning-" + name, "tuning",
                 "The player's mean place against " + name + " (95% confidence intervals" +
                     (matches.Plan().tuningNames.size() > 1 ? "; other values pooled)" : ")"));
  chart.SetNumberLine(values, name);
  // The last entry of the ordered set is the largest herd count, and so the worst place possible
  // in any series; all series fit one scale.
  chart.SetValues(1, *matches.HerdCounts().rbegin(), "mean place (1 is first)");
  for (int herds : matches.HerdCounts()) {
    const std::string colour = Colour(matches.Series(herds));
    chart.AddLegend(std::to_string(herds) + " herds", colour);
    std::string path;
    for (double value : values) {
      std::vector<double> ranks;
      for (const LabRow& row : matches.Rows()) {
        const LabConfiguration& config = matches.Plan().configurations[row.configuration];
        // Exact comparison of doubles works here because both sides are copies of the same plan
        // value, with no arithmetic between. The other axes are not compared, so their matches are
        // pooled: with a second axis of 2 values and 5 seeds, a point averages up to 10 matches.
        if (config.herds == herds && config.values[axis].second == value) ranks.push_back(row.outcome.rank);
      }
      // A value without finished matches gets no point, and the line joins its neighbours
      // directly.
      if (ranks.empty()) continue;
      const MeanInterval m = MeanWithInterval(ranks);
      const double x = chart.X(value);
      // The first point drawn starts the path with M and later ones add L, giving text such as
      // "M10 20 L30 40". Testing for an empty path, not for the first value, keeps this right when
      // the first value was skipped.
      path += (path.empty() ? "M" : " L") + Short(x) + " " + Short(chart.Y(m.mean));
      std::string point = "<g class=\"point\"" + Attr("data-herds", herds) + Attr("data-value", value) +
                          Attr("data-count", m.count) + Attr("data-mean", m.mean) + Attr("data-low", m.low) +
                          Attr("data-high", m.high) + ">";
      point += Line(x, chart.Y(m.low), x, chart.Y(m.high), colour);
      // Caps 10 units wide close the interval at both ends.
      point += Line(x - 5, chart.Y(m.low), x + 5, chart.Y(m.low), colour);
      point += Line(x - 5, chart.Y(m.high), x + 5, chart.Y(m.high), colour);
      point += "<circle" + Attr("cx", x) + Attr("cy", chart.Y(m.mean)) + " r=\"4\"" + Attr("fill", colour) + "/>";
      chart.Add(point + "</g>");
    }
    chart.Add("<path" + Attr("d", path) + " fill=\"none\"" + Attr("stroke", colour) + " stroke-width=\"1.5\"/>");
  }
  return chart.Render();
}

std::string SummaryTable(const Matches& matches) {
  std::string out =
      "<table><thead><tr><th>configuration</th><th>matches</th><th>mean place (95% CI)</th>"
      "<th>mean player size</th><th>eliminations per match</th></tr></thead><tbody>";
  const LabPlan& plan = matches.Plan();
  // Goes through the plan and not the rows, so the table keeps the plan's order whatever order the
  // matches finished in, and a configuration without results still has a line with 0 matches.
  for (size_t c = 0; c < plan.configurations.size(); ++c) {
    std::vector<double> ranks, sizes, eliminations;
    for (const LabRow& row : matches.Rows()) {
      if (row.configuration != c) continue;
      ranks.push_back(row.outcome.rank);
      // front() needs at least one herd, which ReadLine ensures by demanding the player's part.
      sizes.push_back(row.outcome.herds.front().size);
      eliminations.push_back(row.outcome.Eliminations());
    }
    const MeanInterval rank = MeanWithInterval(ranks);
    out += "<tr><td>" + Escaped(plan.configurations[c].label) + "</td><td>" + std::to_string(ranks.size()) +
           "</td><td>" + Short(rank.mean) + " (" + Short(rank.low) + " to " + Short(rank.high) + ")</td><td>" +
           Short(MeanWithInterval(sizes).mean) + "</td><td>" + Short(MeanWithInterval(eliminations).mean) +
           "</td></tr>";
  }
  return out + "</tbody></table>";
}

// Placed inside the page so that it needs no other file. The selectors must match the class names
// written into the markup, such as "charts" in LabReportHtml and "value" in Label.
constexpr const char* kStyle = R"(
body { font: 15px/1.45 system-ui, sans-serif; color: #222; margin: 2em auto; max-width: 1340px; padding: 0 1em; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; } h2 { font-size: 1.2em; margin-top: 1.8em; }
.charts { display: flex; flex-wrap: wrap; gap: 12px; }
svg.chart { background: #fff; border: 1px solid #ddd; border-radius: 6px; }
svg .grid { stroke: #eee; } svg .axis { stroke: #888; }
svg text { font: 12px system-ui, sans-serif; fill: #444; } svg .title { font-size: 14px; font-weight: 600; fill: #222; }
svg .value { font-size: 11px; fill: #555; } svg .label { fill: #666; }
table { border-collapse: collapse; margin-top: 0.5em; } th, td { border-bottom: 1px solid #ddd; padding: 4px 12px; text-align: right; }
th:first-child, td:first-child { text-align: left; }
)";

}  // namespace

// rows holds finished matches in any order, and failed only feeds the opening sentence.
std::string LabReportHtml(const LabPlan& plan, const std::vector<LabRow>& rows, int failed) {
  const Matches matches(plan, rows);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Dino Herd balance lab</title>";
  html += std::string("<style>") + kStyle + "</style></head><body>\n";
  html += "<h1>Dino Herd balance lab</h1><p>" + std::to_string(rows.size()) + " matches of " +
          std::to_string(plan.configurations.size()) + " configurations, " + std::to_string(plan.seeds) +
          " seeds each from seed " + std::to_string(plan.firstSeed) +
          (plan.frames ? ", each cut after " + std::to_string(*plan.frames) + " frames" : std::string()) +
          (failed > 0 ? "; " + std::to_string(failed) + " matches failed and are left out" : std::string()) + ".</p>\n";
  // Without a single row there is nothing to scale or average, so the page ends after its opening
  // sentence.
  if (!rows.empty()) {
    html += "<h2>The player's place, by herd count</h2><div class=\"charts\">";
    for (int herds : matches.HerdCounts()) html += RankChart(matches, herds);
    html += "</div>\n<h2>Eliminations and sizes</h2><div class=\"charts\">" + EliminationChart(matches) +
            SizeChart(matches) + "</div>\n";
    std::string tuning;
    for (size_t axis = 0; axis < plan.tuningNames.size(); ++axis) {
      // The set sorts the values and drops the repeats that come from combining axes. An axis with
      // one value has nothing to compare and gets no chart.
      std::set<double> values;
      for (const LabConfiguration& config : plan.configurations) values.insert(config.values[axis].second);
      if (values.size() > 1) tuning += TuningChart(matches, axis, {values.begin(), values.end()});
    }
    // The charts are collected first so that the heading appears only when there is at least one.
    if (!tuning.empty()) html += "<h2>Tuning values</h2><div class=\"charts\">" + tuning + "</div>\n";
    html += "<h2>Configurations</h2>" + SummaryTable(matches) + "\n";
  }
  return html + "</body></html>\n";
}

}  // namespace dinolab
