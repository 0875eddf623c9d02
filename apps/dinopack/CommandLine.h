#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace dinopack {

struct KeygenOptions {
  std::filesystem::path out;
};

struct BuildOptions {
  std::filesystem::path assets;  // a built-in resources folder such as assets/Resources
  std::filesystem::path out;     // the release folder
  std::filesystem::path key;     // release.key
  std::optional<std::filesystem::path> previous;
  std::optional<int> versionCode;
  std::optional<std::string> versionName;
};

/// What to do: a command to run, or an exit code to leave with (help: 0, bad arguments: 2).
struct ParseResult {
  std::variant<std::monostate, KeygenOptions, BuildOptions> command;
  int exitCode = 0;
};

/// Reads argv; help goes to out, a bad argument is one line on err.
ParseResult ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

/// Whether name is a version name: dot-separated decimal numbers, the first (the major) an int.
bool IsVersionName(const std::string& name);

}  // namespace dinopack
