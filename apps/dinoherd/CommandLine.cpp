/*
 * Turns argv into an Options value to run with, or into an exit code when the run must not start.
 * CLI11 only splits the line into flags and texts; the checkers here then convert or refuse those
 * texts, each returning one line about a problem or nothing. ParseCommandLine runs them in order
 * and keeps the first problem, so later checks may rely on what earlier ones stored. Optional
 * fields stay unset for flags that were not given, which lets the rest of the program tell
 * "absent" from a value.
 */
#include "dinoherd/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>
#include <limits>
#include <tuple>
#include <vector>

#include "BundleHotFix/ReleaseSignature.h"

namespace dinoherd {
namespace {

/// text as a whole number from low to high, or nothing: no sign games, no fractions, no trailing letters.
template <class N>
std::optional<N> WholeNumber(const std::string& text, N low, N high) {
  // N is the type of both bounds, so it also decides what can be read: an unsigned N refuses a
  // minus sign outright.
  N value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars skips no spaces and reports both an empty text and an overflow in ec. It stops at
  // the first character it cannot use, so "12abc" reads 12 but leaves ptr short of end and is
  // refused.
  if (ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

/// Numbers are read as text and checked here, so a bad one is told in a person's words.
struct NumberTexts {
  // An empty text stands for a flag that was not given and leaves the default in Options alone.
  std::string frames, matches, herds, seed, width, height, fps;
};

// Returns at the first bad number. Options may be half filled by then, and the caller drops them
// along with the run.
std::optional<std::string> ReadNumbers(const NumberTexts& texts, Options& options) {
  constexpr int kMaxInt = std::numeric_limits<int>::max();
  if (!texts.frames.empty()) {
    // The target is itself optional, so the result goes straight in and a failed read shows as an
    // unset value on the next line.
    options.frames = WholeNumber(texts.frames, 1, kMaxInt);
    if (!options.frames) return "--frames must be a whole number of 1 or more";
  }
  if (!texts.matches.empty()) {
    options.matches = WholeNumber(texts.matches, 1, kMaxInt);
    if (!options.matches) return "--matches must be a whole number of 1 or more";
  }
  if (!texts.herds.empty()) {
    const auto herds = WholeNumber(texts.herds, 1, 10);
    if (!herds) return "--herds must be a whole number from 1 to 10";
    options.herds = *herds;
  }
  if (!texts.seed.empty()) {
    // The type is spelled out because the bounds 0 and max have different types, and deduction
    // from them would fail. It also lets a seed use the full 64 bits.
    const auto seed = WholeNumber<uint64_t>(texts.seed, 0, std::numeric_limits<uint64_t>::max());
    if (!seed) return "--seed must be a whole number of 0 or more";
    options.seed = *seed;
  }
  // The tuples hold pointers because the loop works on copies: writing through value reaches
  // Options, while a plain int would be lost with the copy.
  for (auto [text, value, flag] :
       {std::tuple{&texts.width, &options.width, "--width"}, std::tuple{&texts.height, &options.height, "--height"}}) {
    if (text->empty()) continue;
    const auto pixels = WholeNumber(*text, 64, 16384);
    if (!pixels) return std::string(flag) + " must be a whole number of pixels from 64 to 16384";
    *value = *pixels;
  }
  if (!texts.fps.empty()) {
    const auto fps = WholeNumber(texts.fps, 0, 120);
    // The range alone is not enough: "45" lies within 0 to 120 but is none of the four rates. The
    // null test comes first, since *fps may only be read when there is a number.
    if (!fps || (*fps != 0 && *fps != 30 && *fps != 60 && *fps != 120)) {
      return "--fps must be 30, 60, 120 or 0 (uncapped)";
    }
    options.fps = *fps;
  }
  return std::nullopt;
}

/// The server address as the driver appends file names to it: http(s), ending with "/".
std::optional<std::string> ReadUpdateFlags(const std::string& server, const std::string& key, Options& options) {
  if (!server.empty()) {
    if (!server.starts_with("http://") && !server.starts_with("https://")) {
      return "--update-server must be an http:// or https:// address";
    }
    // Exactly one form is stored: an address that already ends with a slash is kept, any other
    // gets one, so a file name can follow directly.
    options.updateServer = server.ends_with('/') ? server : server + "/";
  }
  if (!key.empty()) {
    if (!BundleHotFix::ReleaseSignature::IsPublicKey(key)) {
      return "--update-key must be a release public key (Base64 of 32 bytes, as in release.pub)";
    }
    options.updateKey = key;
  }
  return std::nullopt;
}

// Assignments are applied in command-line order and the first bad one ends the loop, with those
// before it already set in options.tuning.
std::optional<std::string> ReadTuning(const std::vector<std::string>& assignments, Options& options) {
  for (const std::string& assignment : assignments) {
    if (auto problem = options.tuning.SetFromText(assignment)) return "--tuning " + *problem;
  }
  return std::nullopt;
}

/// A replay brings the match's settings with it; a flag that would change them is a mistake.
std::optional<std::string> CheckReplayFlags(const CLI::App& app, const Options& options) {
  // Looks at options.replay, so the caller must have copied that flag before calling.
  if (!options.replay) return std::nullopt;
  for (const char* flag :
       {"--record", "--seed", "--herds", "--tuning", "--autoplay", "--ads", "--matches", "--frames", "--screenshot",
        "--data-dir", "--update-server", "--update-key", "--width", "--height", "--fullscreen", "--panel"}) {
    // What counts is that the flag was written, not its value: "--seed 1" is refused although 1 is
    // the default seed.
    if (app.count(flag) > 0) {
      return std::string("--replay plays the recorded run as it was; ") + flag + " cannot go with it";
    }
  }
  return std::nullopt;
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  Options options;
  CLI::App app("Dino Herd: steer a herd of dinosaurs, swallow the smaller herds.", "dinoherd");
  app.add_flag("--headless", options.headless, "run without a window or sound; the autopilot plays");
  // CLI11 keeps references to these variables and fills them in parse, so every bound variable has
  // to live until then.
  NumberTexts numbers;
  app.add_option("--frames", numbers.frames, "stop after N frames")->type_name("N");
  app.add_option("--matches", numbers.matches, "stop after N finished matches")->type_name("N");
  app.add_option("--herds", numbers.herds, "herds in a match, the player's included (1 to 10)")->type_name("N");
  app.add_option("--seed", numbers.seed, "seed of every random draw")->type_name("N");
  std::string dataDir;
  // The option pointer is kept to ask later whether the flag was given; the bound string alone
  // cannot tell that from an empty value.
  auto* dataOption = app.add_option("--data-dir", dataDir, "the writable data folder");
  app.add_option("--ads", options.ads,
                 "how rewarded videos end headless or with --autoplay: success, fail or none (no answer); "
                 "a player at the window watches a 5 s video or skips it instead")
      ->type_name("ANSWER");
  std::string updateServer;
  std::string updateKey;
  app.add_option("--update-server", updateServer, "the update server's base address; turns the start-up update on")
      ->type_name("URL");
  app.add_option("--update-key", updateKey, "the release public key (Base64), in place of the settings asset's")
      ->type_name("BASE64");
  // The default passes through ParseLevel like a typed value, so options.logLevel is set from here
  // even without the flag.
  std::string level = "warn";
  app.add_flag("--autoplay", options.autoplay, "the autopilot plays in the window too");
  app.add_flag("--fullscreen", options.fullscreen, "fill the screen");
  app.add_flag("--show-fps", options.showFps, "draw the frame rate in the corner of the window");
  app.add_option("--width", numbers.width, "window width in pixels (540)")->type_name("W");
  app.add_option("--height", numbers.height, "window height in pixels (960)")->type_name("H");
  app.add_option("--fps", numbers.fps, "frames per second in the window: 30, 60 (the default) or 120; 0 uncapped")
      ->type_name("N");
  std::string screenshot;
  auto* screenshotOption =
      app.add_option("--screenshot", screenshot, "write the last frame as PNG (with --frames)")->type_name("FILE");
  std::string dumpUi;
  auto* dumpOption = app.add_option("--dump-ui", dumpUi,
                                    "write every visible widget as JSON lines after the last frame (with --frames)")
                         ->type_name("FILE");
  std::string panel;
  auto* panelOption = app.add_option("--panel", panel,
                                     "open a screen once the main screen shows: SkinSelectPanel, SettingPanel or "
                                     "GameEndPanel (the prepared match's result)")
                          ->type_name("NAME");
  app.add_option("--log-level", level, "what reaches standard error: info, warn or error")->type_name("LEVEL");
  // A vector collects the values of every repetition, where a plain string would hold only one.
  std::vector<std::string> tuning;
  app.add_option("--tuning", tuning,
                 "a tuning value over the scripts' (moveSpeed, maxGenerateCount, intervalTime); repeatable")
      ->type_name("NAME=VALUE");
  std::string record;
  auto* recordOption = app.add_option("--record", record, "write the run as a replay to FILE")->type_name("FILE");
  std::string replay;
  auto* replayOption = app.add_option("--replay", replay, "play back the replay in FILE, in the window or --headless")
                           ->type_name("FILE");

  try {
    // Conversions to numbers are not part of this step, so the exceptions below concern unknown
    // flags, absent values and the like.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    std::cerr << "dinoherd: " << e.what() << " (see --help)\n";
    return {std::nullopt, 2};
  }
  // From here on each check runs only while there is no problem yet, so the user is told of one
  // mistake per run, the first in this order.
  std::optional<std::string> problem = ReadNumbers(numbers, options);
  if (!problem && !engine::Log::ParseLevel(level, options.logLevel))
    problem = "--log-level must be info, warn or error";
  if (!problem && options.ads != "success" && options.ads != "fail" && options.ads != "none") {
    problem = "--ads must be success, fail or none";
  }
  // Needs ReadNumbers to have run, since that is what fills options.frames.
  if (!problem && *screenshotOption && !options.frames) problem = "--screenshot needs --frames";
  if (!problem && *screenshotOption && options.headless) problem = "--screenshot needs the window, not --headless";
  if (!problem && *dumpOption && !options.frames) problem = "--dump-ui needs --frames";
  if (!problem && *panelOption && panel != "SkinSelectPanel" && panel != "SettingPanel" && panel != "GameEndPanel") {
    problem = "--panel must be SkinSelectPanel, SettingPanel or GameEndPanel";
  }
  if (!problem && *panelOption && (options.autoplay || options.headless)) {
    problem = "--panel is for a person at the window: not with --autoplay or --headless";
  }
  if (!problem) problem = ReadUpdateFlags(updateServer, updateKey, options);
  if (!problem) problem = ReadTuning(tuning, options);
  // These two are copied ahead of the other file names because the checks below read
  // options.replay and options.record.
  if (*recordOption) options.record = record;
  if (*replayOption) options.replay = replay;
  // This check already refuses --record together with --replay, so the two --record checks after
  // it deal with a run that is being played.
  if (!problem) problem = CheckReplayFlags(app, options);
  if (!problem && options.record && *panelOption) {
    problem = "--record cannot go with --panel: a screen opened from the command line is not part of a replay";
  }
  if (!problem && options.record && options.updateServer) {
    problem = "--record cannot go with --update-server: an update's timing cannot be replayed";
  }
  if (problem) {
    std::cerr << "dinoherd: " << *problem << " (see --help)\n";
    return {std::nullopt, 2};
  }
  // Reached only with nothing wrong. Each name is copied only if its flag was given, so the others
  // stay unset instead of becoming empty paths.
  if (*dataOption) options.dataDir = dataDir;
  if (*screenshotOption) options.screenshot = screenshot;
  if (*dumpOption) options.dumpUi = dumpUi;
  if (*panelOption) options.panel = panel;
  return {options, 0};
}

}  // namespace dinoherd
