#pragma once
// dinoherd --replay FILE: the recorded run played again in a scratch data folder that holds the
// recorded saves, so that watching a replay changes nothing of the player's own profile.
#include "dinoherd/CommandLine.h"
#include "dinoherd/GameWindow.h"

namespace dinoherd {

/// Plays options.replay back; the process exit code (2 for a file that cannot be replayed).
int RunReplay(Options options, WindowOpener openWindow = {});

}  // namespace dinoherd
