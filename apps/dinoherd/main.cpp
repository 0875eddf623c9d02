#include "dinoherd/CommandLine.h"
#include "dinoherd/GameHost.h"
#include "dinoherd/ReplayRun.h"

int main(int argc, char** argv) {
  const auto parsed = dinoherd::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  if (parsed.options->replay) return dinoherd::RunReplay(*parsed.options);
  dinoherd::GameHost host(*parsed.options);
  return host.Run();
}
