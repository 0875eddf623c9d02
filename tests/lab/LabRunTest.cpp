// The lab as a designer runs it: the real dinoherd-lab plays a small plan through the real game,
// and Debian's Chromium opens the report it wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/HeadlessChromium.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "common/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Applies to each child process by itself, the lab as well as the direct game.
constexpr auto kLabLimit = 900s;  // a dozen short matches; many times longer under the sanitizers

// What a finished lab process left behind: its exit code and all it wrote to the two streams.
struct LabRun {
  std::optional<int> code;
  std::string out, err;
};

/// results.csv as rows of named cells.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
};

// Splits at every comma and knows no quoting, which is enough because the labels separate their
// parts with spaces.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  // getline gives nothing for an empty cell after the last comma: "3,5," would yield two cells.
  // The third is added here, or rows that end in unused herd columns would come out short.
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

Csv ReadCsv(const fs::path& file) {
  Csv csv;
  std::stringstream in(test::ReadRaw(file));
  std::string line;
  std::getline(in, line);
  csv.header = Cells(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = Cells(line);
    // Doesn't stop the reading; the loop below goes only as far as the shorter of the two, so a
    // bad row is reported without running past the end.
    EXPECT_EQ(cells.size(), csv.header.size()) << line;
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < cells.size() && i < csv.header.size(); ++i) row[csv.header[i]] = cells[i];
    csv.rows.push_back(row);
  }
  return csv;
}

// Each test has its own temporary folder, holding the plan, the lab's output streams and its
// results, so runs can't see each other's files.
class Lab : public ::testing::Test {
 protected:
  LabRun RunLab(const std::string& plan, std::vector<std::string> extra = {}) {
    test::WriteRaw(folder_.path() / "plan.json", plan);
    std::vector<std::string> argv = {
        DINOHERD_LAB_BINARY, (folder_.path() / "plan.json").string(), "--out", Out().string(), "--jobs", "4"};
    // Options in extra come after the fixed ones, as --game does in the failure test.
    argv.insert(argv.end(), extra.begin(), extra.end());
    test::ChildProcess lab(argv, {}, folder_.path() / "out.txt", folder_.path() / "err.txt");
    LabRun run;
    // The streams are read only after this wait, when the lab has written all it is going to
    // write.
    run.code = lab.Wait(kLabLimit);
    run.out = test::ReadRaw(folder_.path() / "out.txt");
    run.err = test::ReadRaw(folder_.path() / "err.txt");
    return run;
  }
  fs::path Out() const { return folder_.path() / "results"; }

  test::TempDir folder_;
};

// Two herd counts, two speeds, three seeds; cut short so that the whole plan takes seconds.
constexpr const char* kPlan = R"({"seeds": 3, "herds": [2, 4], "tuning": {"moveSpeed": [9, 12]}, "frames": 900})";

/// The first match line of one match played by the game directly, with the lab's settings.
std::string DirectMatchLine(const fs::path& folder, const std::string& seed, const std::string& herds,
                            const std::string& speed) {
  // The flags repeat kPlan's frame limit and pass the speed as a tuning value. The data folder
  // lies inside the test's own, so the game doesn't touch a real profile.
  test::ChildProcess game(
      {DINOHERD_BINARY, "--headless", "--matches", "1", "--seed", seed, "--herds", herds, "--tuning",
       "moveSpeed=" + speed, "--frames", "900", "--data-dir", (folder / "direct").string()},
      {}, folder / "direct.txt", folder / "direct-err.txt");
  EXPECT_EQ(game.Wait(kLabLimit), std::optional<int>(0));
  const std::string out = test::ReadRaw(folder / "direct.txt");
  // Without a line break find returns npos and the whole output is kept, which then shows in the
  // failure message.
  return out.substr(0, out.find('\n'));
}

// Follows the numbers from end to end: the matches into the CSV, one row against a game played
// directly, and the CSV against what the browser finds in the report. Two herd counts, two speeds
// and three seeds make 12 matches.
TEST_F(Lab, PlaysEveryConfigurationAndItsReportShowsTheCsvsNumbersInChromium) {
  const LabRun run = RunLab(kPlan);
  ASSERT_EQ(run.code, std::optional<int>(0)) << run.err;
  EXPECT_NE(run.out.find("dinoherd-lab: 12 matches in "), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("dinoherd-lab: 12/12 matches"), std::string::npos) << "progress, in lines off a terminal";

  const Csv csv = ReadCsv(Out() / "results.csv");
  ASSERT_EQ(csv.rows.size(), 12u);
  std::map<std::pair<int, int>, int> rankCounts;           // (herds, rank) -> matches
  std::map<std::pair<int, std::string>, double> rankSums;  // (herds, speed) -> sum of ranks
  std::set<std::string> played;
  for (const auto& row : csv.rows) {
    const int herds = std::stoi(row.at("herds")), rank = std::stoi(row.at("rank"));
    EXPECT_EQ(row.at("configuration"), "herds=" + row.at("herds") + " moveSpeed=" + row.at("moveSpeed"));
    EXPECT_EQ(row.at("ending"), "frame limit");
    // 900 frames at 60 a second.
    EXPECT_EQ(row.at("seconds"), "15");
    EXPECT_GE(rank, 1);
    EXPECT_LE(rank, herds);
    EXPECT_EQ(row.at("player_size"), row.at("herd0_size"));
    for (int i = 0; i < 10; ++i) {
      // There are columns for ten herds whatever the plan asks for. With 2 herds, herd0 and herd1
      // have a size and the other eight cells are empty.
      EXPECT_EQ(row.at("herd" + std::to_string(i) + "_size").empty(), i >= herds) << "a size for each herd";
    }
    ++rankCounts[{herds, rank}];
    rankSums[{herds, row.at("moveSpeed")}] += rank;
    // A set, so a match played twice in place of another would leave fewer than 12 entries.
    played.insert(row.at("configuration") + " seed " + row.at("seed"));
  }
  EXPECT_EQ(played.size(), 12u) << "every seed of every configuration, once";

  // One of the lab's matches is the game's own, played with the same flags.
  const auto sample = csv.rows[7];
  const std::string line =
      DirectMatchLine(folder_.path(), sample.at("seed"), sample.at("herds"), sample.at("moveSpeed"));
  // The space after the player's size is part of the search, so a size of 12 isn't found in 123.
  EXPECT_NE(
      line.find("rank " + sample.at("rank") + "/" + sample.at("herds") + "; player " + sample.at("player_size") + " "),
      std::string::npos)
      << line;

  test::HeadlessChromium browser(folder_.path() / "chromium");
  ASSERT_TRUE(browser.Started()) << browser.Problem();
  ASSERT_TRUE(browser.Open("file://" + (Out() / "report.html").string(), 1360)) << browser.Problem();
  const auto charts = browser.Evaluate(
      "[...document.querySelectorAll('svg.chart')].map(c => ({id: c.id, kind: c.dataset.kind, "
      "marks: c.querySelectorAll('rect.bar, g.box, g.point').length}))");
  ASSERT_TRUE(charts) << browser.Problem();
  std::map<std::string, int> marks;
  for (const auto& chart : *charts) marks[chart["id"]] = chart["marks"];
  // The rank charts have one bar for each place, and the tuning chart has a point for each of two
  // herd counts at two speeds. How many marks the other two charts have depends on how the matches
  // went, so they are compared with themselves here and held to a minimum below.
  EXPECT_EQ(marks, (std::map<std::string, int>{{"rank-herds-2", 2},
                                               {"rank-herds-4", 4},
                                               {"eliminations", marks["eliminations"]},
                                               {"sizes", marks["sizes"]},
                                               {"tuning-moveSpeed", 4}}))
      << charts->dump();
  EXPECT_GE(marks["eliminations"], 2) << "a bar per herd count at least";
  // Charts are 640 by 300 units, and half a unit is allowed for rounding. The query returns a
  // description of each mark that sticks out, so an empty list is a pass.
  const auto outside = browser.Evaluate(
      "[...document.querySelectorAll('svg.chart')].flatMap(c => [...c.querySelectorAll('rect, line, circle')]"
      ".filter(m => { const b = m.getBBox(); return b.x < 0 || b.y < 0 || b.x + b.width > 640.5 || "
      "b.y + b.height > 300.5; }).map(m => c.id + ': ' + m.outerHTML))");
  ASSERT_TRUE(outside) << browser.Problem();
  EXPECT_TRUE(outside->empty()) << "marks outside their chart: " << outside->dump();
  EXPECT_GE(marks["sizes"], 4) << "the player's and the rivals' box per herd count";

  // The rank chart's bars and the tuning chart's means are the CSV's numbers.
  const auto bars = browser.Evaluate(
      "[...document.querySelectorAll('svg[data-kind=rank] rect.bar')].map(b => [+b.dataset.herds, "
      "+b.dataset.rank, +b.dataset.count])");
  ASSERT_TRUE(bars) << browser.Problem();
  for (const auto& bar : *bars) {
    const std::pair<int, int> key{bar[0], bar[1]};
    // A place that no match ended in isn't in the map and counts as 0 here, so its bar has to say
    // 0 too.
    EXPECT_EQ(bar[2].get<int>(), rankCounts[key]) << "herds " << key.first << ", place " << key.second;
  }
  const auto points = browser.Evaluate(
      "[...document.querySelectorAll('#tuning-moveSpeed g.point')].map(p => [+p.dataset.herds, "
      "p.dataset.value, +p.dataset.mean, +p.dataset.low, +p.dataset.high, +p.dataset.count])");
  ASSERT_TRUE(points) << browser.Problem();
  for (const auto& point : *points) {
    const std::pair<int, std::string> key{point[0], point[1]};
    // Each point pools the three seeds: ranks 1, 2 and 2 give 5 / 3 = 1.667. The tolerance leaves
    // room for a mean that is written with few decimals.
    EXPECT_NEAR(point[2].get<double>(), rankSums[key] / 3.0, 1e-3) << key.first << " herds at " << key.second;
    EXPECT_LE(point[3].get<double>(), point[2].get<double>());
    EXPECT_GE(point[4].get<double>(), point[2].get<double>());
    EXPECT_EQ(point[5].get<int>(), 3);
  }

  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(browser.Errors().empty()) << browser.Errors().front();
  for (const std::string& url : browser.Requests())
    EXPECT_TRUE(url.starts_with("file://")) << "asked the network: " << url;
  const auto png = browser.Screenshot();
  ASSERT_TRUE(png) << browser.Problem();
  ASSERT_GT(png->size(), 24u);
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // After the 8-byte signature and the 8 bytes of the chunk's length and type, a PNG holds its
  // width in bytes 16 to 19, highest first. The lower two are enough here: 1360 is 5 * 256 + 80.
  // The casts keep a byte above 127 from becoming negative.
  const auto width = static_cast<unsigned char>((*png)[18]) << 8 | static_cast<unsigned char>((*png)[19]);
  EXPECT_EQ(width, 1360) << "the page's width";
  test::WriteRaw(folder_.path() / "report.png", *png);
}

// /bin/false stands in for the game and exits with 1 at once, so both matches fail. The lab must
// still write its files, a CSV with only a header and a report that gives the number of failures,
// and exit with 1 itself.
TEST_F(Lab, MatchesThatFailAreToldAndLeftOutOfTheResults) {
  const LabRun run = RunLab(R"({"seeds": 2, "herds": [3]})", {"--game", "/bin/false"});
  EXPECT_EQ(run.code, std::optional<int>(1));
  EXPECT_NE(run.err.find("dinoherd-lab: a match failed: herds=3 seed 2: dinoherd exited with code 1"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadCsv(Out() / "results.csv").rows.size(), 0u);
  EXPECT_NE(test::ReadRaw(Out() / "report.html").find("2 matches failed and are left out"), std::string::npos);
}

// Exit code 2 tells a refused plan from failed matches, which give 1.
TEST_F(Lab, ABadPlanIsRefusedInOneLineBeforeAnythingRuns) {
  const LabRun run = RunLab(R"({"seeds": 2, "herds": [3, 3]})");
  EXPECT_EQ(run.code, std::optional<int>(2));
  // If there were no ": " at all, npos + 2 would wrap round to 1 and the one character left could
  // not match, so the check still fails as it must.
  EXPECT_EQ(run.err.substr(0, run.err.find(": ") + 2), "dinoherd-lab: ");
  EXPECT_NE(run.err.find("is refused: \"herds\" lists 3 twice"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(Out() / "results.csv"));
}

}  // namespace
