#pragma once
// The host activity: the app around the game on a phone (ads, analytics), reached through one call.
// The game speaks to it only through this interface; the program that runs the game installs one as
// an engine service (the desktop host, a test host). Replies come back as messages to scene objects.
// Depends on: nothing.
#include <string>

namespace engine {

class HostActivity {
 public:
  virtual ~HostActivity();
  /// Passes one event to the host; false (with the reason in error) when the host cannot take it.
  virtual bool SendEvent(const std::string& eventName, const std::string& eventParam, std::string& error) = 0;
};

}  // namespace engine
