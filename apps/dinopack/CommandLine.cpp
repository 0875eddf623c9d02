/*
 * Turns argv into a ParseResult that holds either one command's options or just an exit code.
 * CLI11 writes the values into local variables during the parse, and the optional build settings
 * are copied over afterwards only if they were given. Parse exceptions end here: help goes to out,
 * and an error becomes a line on err with code 2.
 */
#include "dinopack/CommandLine.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <regex>

namespace dinopack {
namespace {

constexpr const char* kThreeCommands = R"(
A release in three commands:
  1. dinopack keygen --out keys
       once: keys/release.key signs releases (keep it secret); keys/release.pub is the key the game
       checks them with (HotFixConfig's updatePublicKey, or dinoherd --update-key).
  2. dinopack build --assets assets/Resources --out releases/5 --key keys/release.key --previous releases/4
       packs Data/CSV, UI/Panel, Lua (and any folder in HotFixConfig's assetDirectoryList) as <pack>.gz,
       the manifest pack Bundle.gz, ResourceInfoData.csv (a pack's version goes up only when its content
       changed), resVer.txt (one more than the previous release unless --version-code) and
       ResourceInfoData.csv.sig.
  3. python3 -m http.server 8000 --directory releases/5
       or any static HTTP server; players' games update from dinoherd --update-server http://HOST:8000/
)";

// CLI11 keeps references to these variables and fills them during the parse, so they must outlive
// app.parse. The option pointers go back to the caller, which needs them to tell a given value
// from an untouched default.
void AddBuild(CLI::App& app, BuildOptions& build, int& versionCode, std::string& versionName, std::string& previous,
              CLI::Option*& codeOption, CLI::Option*& nameOption, CLI::Option*& previousOption) {
  CLI::App* command = app.add_subcommand("build", "build a signed release folder from a resources folder");
  command->add_option("--assets", build.assets, "the built-in resources folder, e.g. assets/Resources")
      ->required()
      ->check(CLI::ExistingDirectory);
  command->add_option("--out", build.out, "the release folder to write (made when missing)")->required();
  command->add_option("--key", build.key, "the private key made by keygen")->required()->check(CLI::ExistingFile);
  previousOption =
      command->add_option("--previous", previous, "the release folder this one follows")->check(CLI::ExistingDirectory);
  // Only the range is checked here; BuildRelease decides whether the code is above the previous
  // release's.
  codeOption = command->add_option("--version-code", versionCode, "version code (default: previous + 1)")
                   ->check(CLI::Range(1, INT_MAX));
  nameOption =
      command->add_option("--version-name", versionName, "version name X.Y.Z (default: previous)")
          ->check(CLI::Validator(
              [](std::string& name) { return IsVersionName(name) ? std::string() : "not a version X.Y.Z"; }, "X.Y.Z"));
}

}  // namespace

bool IsVersionName(const std::string& name) {
  // Nine digits at most keep the first number within a 32-bit int, while later numbers may have
  // any length. "5" and "1.0.12" match; "1." and "1..2" do not.
  static const std::regex kPattern("[0-9]{1,9}(\\.[0-9]+)*");
  return std::regex_match(name, kPattern);
}

ParseResult ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app("dinopack: builds the signed resource releases that Dino Herd updates itself from.", "dinopack");
  app.footer(kThreeCommands);
  // Exactly one command is required, so after a successful parse anything that is not keygen must
  // be build.
  app.require_subcommand(1);

  KeygenOptions keygen;
  CLI::App* keygenCommand = app.add_subcommand("keygen", "make a release key pair: release.key and release.pub");
  keygenCommand->add_option("--out", keygen.out, "the folder to write the two key files into")->required();

  BuildOptions build;
  int versionCode = 0;
  std::string versionName;
  std::string previous;
  CLI::Option* codeOption = nullptr;
  CLI::Option* nameOption = nullptr;
  CLI::Option* previousOption = nullptr;
  AddBuild(app, build, versionCode, versionName, previous, codeOption, nameOption, previousOption);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp is itself a ParseError, so its handler has to stand first.
    return {std::monostate{}, app.exit(e, out, err)};
  } catch (const CLI::ParseError& e) {
    std::string reason = e.what();
    // CLI11's reason may span lines, but the error has to stay on one.
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    err << "dinopack: " << reason << " (see --help)\n";
    return {std::monostate{}, 2};
  }
  if (keygenCommand->parsed()) return {keygen, 0};
  // An option that was not given stays empty, which lets BuildRelease derive the value from the
  // previous release.
  if (*codeOption) build.versionCode = versionCode;
  if (*nameOption) build.versionName = versionName;
  if (*previousOption) build.previous = previous;
  return {build, 0};
}

}  // namespace dinopack
