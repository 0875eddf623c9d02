/*
 * Runs a whole lab session, from command line to written results. Run parses the options, reads
 * the plan, finds the game binary and makes the output and work folders, so most bad input ends
 * with exit code 2 before a match starts. PlayAll then turns each configuration and seed into one
 * argument list, hands the lists to a MatchPool and sorts what comes back into rows and failures.
 * Run writes both result files from these, even when the pool stopped early, and picks the exit
 * code last.
 */
#include "dinoherd-lab/Lab.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dinoherd-lab/LabPlan.h"
#include "dinoherd-lab/LabReport.h"
#include "dinoherd-lab/LabResults.h"
#include "dinoherd-lab/MatchPool.h"
#include "dinoherd-lab/ProgressBar.h"
#include "engine/io/AtomicFile.h"

namespace dinolab {
namespace {

namespace fs = std::filesystem;

// 1,048,576 bytes. ReadPlanFile compares it with the size on disk, so an oversized file is refused
// without being loaded.
constexpr uintmax_t kMostPlanBytes = 1u << 20;

// The option parser writes straight into these fields, so the initial values are the defaults. A
// jobs of 0 and an empty game mean "not given", and Run works out both later.
struct Settings {
  std::string plan;
  std::string out = ".";
  int jobs = 0;
  std::string game;
};

// Without a precision, std::to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 gives "0.1". The game therefore gets the plan's value without rounding.
std::string NumberText(double value) {
  std::array<char, 32> text{};
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), ec == std::errc() ? end : text.data());
}

/// dinoherd beside this program (an installed pair) or in the build tree's sibling folder.
fs::path FindGame(const std::string& asked) {
  // A path given by the user is returned unchecked; Run tests it afterwards.
  if (!asked.empty()) return asked;
  std::error_code ec;
  // This link names the running binary on Linux, so the search does not depend on the current
  // directory. If it cannot be read, the empty path tells Run that nothing was found.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // For /b/dinoherd-lab/dinoherd-lab this tries /b/dinoherd-lab/dinoherd first, then
  // /b/dinoherd/dinoherd.
  for (const fs::path& candidate :
       {self.parent_path() / "dinoherd", self.parent_path().parent_path() / "dinoherd" / "dinoherd"}) {
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

// Each process plays a single match, which is why ReadMatchOutput looks for "match 1 (" alone.
// Tuning values go out as name=value pairs in the plan's order, and --frames is passed only when
// the plan sets it.
std::vector<std::string> MatchArguments(const LabPlan& plan, const LabConfiguration& config, uint64_t seed) {
  std::vector<std::string> args = {
      "--headless",  "--matches", "1", "--seed", std::to_string(seed), "--herds", std::to_string(config.herds),
      "--log-level", "error"};
  for (const auto& [name, value] : config.values) args.insert(args.end(), {"--tuning", name + "=" + NumberText(value)});
  if (plan.frames) args.insert(args.end(), {"--frames", std::to_string(*plan.frames)});
  return args;
}

std::optional<LabPlan> ReadPlanFile(const fs::path& file, std::string& problem) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMostPlanBytes) {
    // Run checks how this text begins: "cannot" or "is " follows the plan's name directly, while
    // other text gets "is refused: " in front. Keep those beginnings when rewording.
    problem = ec ? "cannot be read: " + ec.message() : "is larger than any plan";
    return std::nullopt;
  }
  std::string text;
  if (!engine::ReadWholeFile(file, text, &problem)) return std::nullopt;
  return ParsePlan(text, problem);
}

/// A new folder for the runs' data folders, removed with the object.
class WorkFolder {
 public:
  WorkFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "dinoherd-lab-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder. path_ is set only on success, so
    // an empty path() is the sign of failure that Run tests.
    if (!ec && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~WorkFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Each match the pool reports lands in either rows or failures. Matches that were not reported are
// in neither, and complete tells whether the pool got through the plan.
struct Played {
  std::vector<LabRow> rows;
  std::vector<std::string> failures;
  bool complete = false;
  double seconds = 0;
};

Played PlayAll(const LabPlan& plan, const fs::path& game, const fs::path& work, int jobs, std::FILE* err) {
  struct Slot {
    size_t configuration;
    uint64_t seed;
  };
  // slots and runs are filled in step, so the index the pool hands back finds the configuration
  // and seed of that run.
  std::vector<Slot> slots;
  std::vector<std::vector<std::string>> runs;
  // Every configuration gets the same seeds, which makes them comparable. With 2 configurations, 3
  // seeds and firstSeed 5, runs 0 to 2 are configuration 0 with seeds 5, 6 and 7, and runs 3 to 5
  // are configuration 1 with the same seeds.
  for (size_t c = 0; c < plan.configurations.size(); ++c) {
    for (int s = 0; s < plan.seeds; ++s) {
      slots.push_back({c, plan.firstSeed + static_cast<uint64_t>(s)});
      runs.push_back(MatchArguments(plan, plan.configurations[c], slots.back().seed));
    }
  }
  Played played;
  ProgressBar bar(err, static_cast<int>(runs.size()), isatty(fileno(err)) == 1);
  const auto start = std::chrono::steady_clock::now();
  MatchPool pool(game, work, jobs);
  // The callback changes played and the bar without a lock, so it relies on the pool calling it
  // for one run at a time.
  played.complete = pool.Run(runs, [&](size_t index, MatchRun run) {
    const Slot& slot = slots[index];
    const LabConfiguration& config = plan.configurations[slot.configuration];
    // A match with another herd count would be charted under the wrong configuration. Clearing the
    // outcome sends it down the failure path below.
    if (run.outcome && static_cast<int>(run.outcome->herds.size()) != config.herds) {
      run.problem =
          "it played " + std::to_string(run.outcome->herds.size()) + " herds, not " + std::to_string(config.herds);
      run.outcome.reset();
    }
    if (run.outcome) {
      // Moving from the outcome leaves the optional engaged, so the test in bar.Step below still
      // sees a success.
      played.rows.push_back({slot.configuration, slot.seed, std::move(*run.outcome)});
    } else {
      played.failures.push_back(config.label + " seed " + std::to_string(slot.seed) + ": " + run.problem);
    }
    bar.Step(!run.outcome);
  });
  bar.Finish();
  played.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return played;
}

int Fail(std::FILE* err, const std::string& line, int code) {
  std::fprintf(err, "dinoherd-lab: %s\n", line.c_str());
  return code;
}

}  // namespace

int Run(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  Settings settings;
  CLI::App app(
      "Dino Herd balance lab: seeded headless matches for every configuration of a plan, then "
      "results.csv and report.html.",
      "dinoherd-lab");
  app.add_option("plan", settings.plan, "the plan (JSON: seeds, firstSeed, herds, tuning, frames)")->required();
  app.add_option("--out", settings.out, "the folder for results.csv and report.html (.)")->type_name("DIR");
  app.add_option("--jobs", settings.jobs, "matches at once (every core)")->type_name("N")->check(CLI::Range(1, 4096));
  app.add_option("--game", settings.game, "the dinoherd binary (the one beside this program)")->type_name("PATH");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fprintf(out, "%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    return Fail(err, std::string(e.what()) + " (see --help)", 2);
  }
  std::string problem;
  const std::optional<LabPlan> plan = ReadPlanFile(settings.plan, problem);
  if (!plan)
    return Fail(err,
                "the plan " + settings.plan + " " +
                    (problem.starts_with("cannot") || problem.starts_with("is ") ? problem : "is refused: " + problem),
                2);
  const fs::path game = FindGame(settings.game);
  if (game.empty() || access(game.c_str(), X_OK) != 0) {
    return Fail(
        err,
        "no dinoherd binary to run" +
            (settings.game.empty() ? std::string(" beside this program; name one with --game") : ": " + settings.game),
        2);
  }
  std::error_code ec;
  fs::create_directories(settings.out, ec);
  if (ec) return Fail(err, "the folder " + settings.out + " cannot be made: " + ec.message(), 2);
  // Lives until Run returns, so the folder outlasts the matches and is removed on every later
  // return.
  const WorkFolder work;
  if (work.path().empty()) return Fail(err, "no folder for the matches can be made in the temporary folder", 1);
  // hardware_concurrency may return 0 when the count is unknown; the pool then gets one job.
  const int jobs =
      settings.jobs > 0 ? settings.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  const Played played = PlayAll(*plan, game, work.path(), jobs, err);
  for (const std::string& failure : played.failures)
    std::fprintf(err, "dinoherd-lab: a match failed: %s\n", failure.c_str());
  const fs::path csv = fs::path(settings.out) / "results.csv", html = fs::path(settings.out) / "report.html";
  if (!engine::WriteFileAtomically(csv, ResultsCsv(*plan, played.rows), &problem) ||
      !engine::WriteFileAtomically(html, LabReportHtml(*plan, played.rows, static_cast<int>(played.failures.size())),
                                   &problem)) {
    return Fail(err, "the results cannot be written: " + problem, 1);
  }
  // Failed matches count as finished here, so the rate covers all the work done.
  const size_t finished = played.rows.size() + played.failures.size();
  std::fprintf(out, "dinoherd-lab: %zu matches in %.1f s on %d %s (%.2f matches per second); %s and %s\n", finished,
               played.seconds, jobs, jobs == 1 ? "process" : "processes",
               played.seconds > 0 ? static_cast<double>(finished) / played.seconds : 0.0, csv.c_str(), html.c_str());
  // Checked after the files are written, so a stopped run keeps its results. This code wins over
  // the 1 for failed matches.
  if (!played.complete)
    return Fail(err, "stopped before the plan's end; the results hold the matches that finished", 130);
  return played.failures.empty() ? 0 : 1;
}

}  // namespace dinolab
