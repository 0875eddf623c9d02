#include "dinoherd/CommandLine.h"
#include "dinoherd/DesktopWindow.h"
#include "dinoherd/GameHost.h"

int main(int argc, char** argv) {
  const auto parsed = dinoherd::ParseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  dinoherd::GameHost host(*parsed.options, dinoherd::DesktopWindow::Open);
  return host.Run();
}
