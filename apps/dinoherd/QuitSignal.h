#pragma once
#include <csignal>

namespace dinoherd {

/// While it lives, SIGINT and SIGTERM ask a headless run to stop after the current frame, so that it
/// saves the profile and settings and finishes its recording as a window's quit does.
class QuitSignal {
 public:
  QuitSignal();
  ~QuitSignal();
  QuitSignal(const QuitSignal&) = delete;
  QuitSignal& operator=(const QuitSignal&) = delete;

  /// A signal arrived since this was made.
  bool Asked() const;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace dinoherd
