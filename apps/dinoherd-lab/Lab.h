#pragma once
// dinoherd-lab PLAN: the plan's seeded headless matches in parallel dinoherd processes, then
// results.csv and report.html.
#include <cstdio>

namespace dinolab {

/// The whole program; its exit code (2 for a bad command line or plan, 1 when matches failed).
int Run(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace dinolab
