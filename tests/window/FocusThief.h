#pragma once
// Xlib's macros (None, Bool, Status) clash with the engine's names; its use stays in one file.
#include <string>

namespace test {

/// Another X client on display takes the keyboard focus, as when the player switches to another window;
/// false with the reason in problem when no window had the focus to lose.
bool TakeFocusAway(const std::string& display, std::string& problem);

}  // namespace test
