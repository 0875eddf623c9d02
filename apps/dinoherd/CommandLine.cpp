#include "dinoherd/CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace dinoherd {

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  Options options;
  CLI::App app("Dino Herd: steer a herd of dinosaurs, swallow the smaller herds.", "dinoherd");
  app.add_flag("--headless", options.headless, "run without a window or sound; the autopilot plays");
  int frames = 0;
  auto* framesOption = app.add_option("--frames", frames, "stop after N frames")->check(CLI::PositiveNumber);
  int matches = 0;
  auto* matchesOption =
      app.add_option("--matches", matches, "stop after N finished matches")->check(CLI::PositiveNumber);
  app.add_option("--herds", options.herds, "herds in a match, the player's included (1 to 10)")
      ->check(CLI::Range(1, 10));
  app.add_option("--seed", options.seed, "seed of every random draw");
  std::string dataDir;
  auto* dataOption = app.add_option("--data-dir", dataDir, "the writable data folder");
  app.add_option("--ads", options.ads, "how rewarded videos end: success, fail or none (no answer)")
      ->check(CLI::IsMember({"success", "fail", "none"}));
  std::string level = "warn";
  app.add_option("--log-level", level, "what reaches standard error: info, warn or error")
      ->check(CLI::IsMember({"info", "warn", "error"}));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    std::cerr << "dinoherd: " << e.what() << " (see --help)\n";
    return {std::nullopt, 2};
  }
  if (*framesOption) options.frames = frames;
  if (*matchesOption) options.matches = matches;
  if (*dataOption) options.dataDir = dataDir;
  engine::Log::ParseLevel(level, options.logLevel);
  return {options, 0};
}

}  // namespace dinoherd
