/*
 * Runs the command that ParseCommandLine picked: keygen's success becomes 0 or 1, BuildRelease's
 * code is passed on, and with no command the parser's exit code is returned.
 */
#include "dinopack/Dinopack.h"

#include "dinopack/CommandLine.h"
#include "dinopack/KeyFiles.h"
#include "dinopack/ReleaseBuilder.h"

namespace dinopack {

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const ParseResult parsed = ParseCommandLine(argc, argv, out, err);
  if (const auto* keygen = std::get_if<KeygenOptions>(&parsed.command)) {
    return WriteKeyFiles(keygen->out, out, err) ? 0 : 1;
  }
  if (const auto* build = std::get_if<BuildOptions>(&parsed.command)) return BuildRelease(*build, out, err);
  return parsed.exitCode;
}

}  // namespace dinopack
