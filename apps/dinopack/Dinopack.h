#pragma once
// The operator's pack tool: "keygen" makes the release key pair, "build" a signed release folder.
#include <ostream>

namespace dinopack {

/// Runs the tool on argv; the exit code: 0 done, 1 failed (one line on err), 2 bad arguments.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace dinopack
