#pragma once
// The lab's progress on the terminal: a bar redrawn in place, or, when standard error is not a
// terminal (a log, CI), a line at every tenth of the way.
#include <chrono>
#include <cstdio>

namespace dinolab {

class ProgressBar {
 public:
  ProgressBar(std::FILE* out, int total, bool terminal);
  /// One more match done, failed ones included.
  void Step(bool failed);
  /// Ends the bar's line.
  void Finish();

 private:
  void Draw();

  std::FILE* out_;
  int total_;
  bool terminal_;
  int done_ = 0;
  int failed_ = 0;
  int lastTenth_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace dinolab
