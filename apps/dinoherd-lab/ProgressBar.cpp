/*
 * Counts finished matches and shows the count in one of two ways, chosen at construction. On a
 * terminal each Step redraws one line in place, with elapsed time and an estimate of the rest;
 * elsewhere a plain line is written when a new tenth is reached.
 */
#include "dinoherd-lab/ProgressBar.h"

#include <cmath>
#include <string>

namespace dinolab {
namespace {
constexpr int kBarWidth = 30;

std::string Clock(double seconds) {
  // Rounded before it is split, so 59.6 seconds become 1:00 and not 0:60.
  const int whole = static_cast<int>(std::lround(seconds));
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}
}  // namespace

ProgressBar::ProgressBar(std::FILE* out, int total, bool terminal) : out_(out), total_(total), terminal_(terminal) {
  if (terminal_) Draw();
}

void ProgressBar::Step(bool failed) {
  ++done_;
  failed_ += failed ? 1 : 0;
  if (terminal_) return Draw();
  // Integer division: of 25 matches the third gives 30 / 25 = 1 and prints the first line.
  const int tenth = total_ > 0 ? done_ * 10 / total_ : 10;
  if (tenth == lastTenth_) return;
  lastTenth_ = tenth;
  std::fprintf(out_, "dinoherd-lab: %d/%d matches%s\n", done_, total_,
               failed_ ? (", " + std::to_string(failed_) + " failed").c_str() : "");
  std::fflush(out_);
}

void ProgressBar::Draw() {
  const int filled = total_ > 0 ? done_ * kBarWidth / total_ : kBarWidth;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string left = "";
  // The mean time so far, times what is left: 4 of 10 after 20 s gives 5 s * 6, "0:30 left".
  if (done_ > 0 && done_ < total_) left = ", " + Clock(elapsed / done_ * (total_ - done_)) + " left";
  std::string failed = failed_ ? ", " + std::to_string(failed_) + " failed" : "";
  // The carriage return goes back over the old line, and the escape at the end clears what a
  // longer one left behind.
  std::fprintf(out_, "\r[%s%s] %d/%d matches, %s%s%s\x1b[K", std::string(filled, '#').c_str(),
               std::string(kBarWidth - filled, '.').c_str(), done_, total_, Clock(elapsed).c_str(), left.c_str(),
               failed.c_str());
  std::fflush(out_);
}

void ProgressBar::Finish() {
  if (terminal_) std::fprintf(out_, "\n");
}

}  // namespace dinolab
