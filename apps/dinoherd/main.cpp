/*
 * Starts the desktop game: a command line without options returns its exit code, a replay goes to
 * RunReplay, and otherwise GameHost runs with a DesktopWindow.
 */
#include "dinoherd/CommandLine.h"
#include "dinoherd/DesktopWindow.h"
#include "dinoherd/GameHost.h"
#include "dinoherd/ReplayRun.h"

int main(int argc, char** argv) {
  const auto parsed = dinoherd::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  if (parsed.options->replay) return dinoherd::RunReplay(*parsed.options, dinoherd::DesktopWindow::Open);
  dinoherd::GameHost host(*parsed.options, dinoherd::DesktopWindow::Open);
  return host.Run();
}
