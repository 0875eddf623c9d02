/*
 * Runs a list of matches as child processes, a bounded number at a time, and hands back a result
 * as each one ends. Run fills the free places through Start, sleeps in waitpid until a child ends,
 * then lets Finish turn that child's exit status and captured output into a MatchRun for the
 * callback. Parent and child share no pipe: the child writes to files in its own folder, which are
 * read after it has ended. A signal handler sets one flag that the loops look at, so a stop
 * request ends the children before Run returns.
 */
#include "dinoherd-lab/MatchPool.h"

#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): the POSIX half, not in <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

extern char** environ;

namespace dinolab {
namespace {

// The handler does nothing but set this flag: volatile std::sig_atomic_t is a type that a handler
// may write while the loop reads it.
volatile std::sig_atomic_t stopAsked = 0;

extern "C" void OnStop(int) { stopAsked = 1; }

/// SIGINT and SIGTERM stop the pool while it runs; the handlers before come back after.
class StopSignals {
 public:
  // Clearing the flag first lets a pool run again after an earlier Run was stopped. The old
  // handlers are kept so that the destructor can put them back.
  StopSignals() {
    stopAsked = 0;
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait for a child returns to look at the flag
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  // A copy would restore the old handlers a second time, when its own life ends.
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Trailing newlines are skipped first, so "a\nb\n" gives "b". Text that is empty or holds nothing
// but newlines gives "no message".
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "no message";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

struct MatchPool::Running {
  pid_t pid = 0;
  size_t index = 0;
  std::filesystem::path folder;
};

MatchPool::MatchPool(std::filesystem::path game, std::filesystem::path work, int jobs)
    : game_(std::move(game)), work_(std::move(work)), jobs_(std::max(1, jobs)) {}

// Adds to running only when the spawn succeeded, so each entry there has a process that must be
// waited for.
int MatchPool::Start(size_t index, const std::vector<std::string>& args, std::vector<Running>& running) {
  Running run{.pid = 0, .index = index, .folder = work_ / ("match-" + std::to_string(index))};
  std::error_code ec;
  std::filesystem::create_directories(run.folder, ec);
  std::vector<std::string> argv = {game_.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // The pool's own folder comes after the caller's arguments, so parallel matches don't share a
  // data folder.
  argv.insert(argv.end(), {"--data-dir", (run.folder / "data").string()});
  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  // These pointers reach into the strings of argv, so argv must not change or go away before the
  // spawn. The null pointer after them marks the end of the list.
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (run.folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (run.folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // posix_spawn does no PATH search, so the game must be given as a path. It returns the error
  // number itself instead of setting errno.
  const int failed = posix_spawn(&run.pid, raw[0], &files, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed == 0) running.push_back(std::move(run));
  return failed;
}

MatchRun MatchPool::Finish(const Running& run, int status) {
  MatchRun result;
  const std::string out = ReadText(run.folder / "out");
  const std::string err = ReadText(run.folder / "err");
  // The exit code has a meaning only after WIFEXITED, and the signal number only for a child that
  // a signal ended, hence the order of the tests.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.problem = (WIFEXITED(status) ? "dinoherd exited with code " + std::to_string(WEXITSTATUS(status))
                                        : "dinoherd was ended by signal " + std::to_string(WTERMSIG(status))) +
                     ": " + LastLine(err);
  } else {
    result.outcome = ReadMatchOutput(out, result.problem);
  }
  std::error_code ec;
  // Both files have been read into strings by now, so the folder can go and finished matches don't
  // fill the disk.
  std::filesystem::remove_all(run.folder, ec);
  return result;
}

bool MatchPool::Run(const std::vector<std::vector<std::string>>& runs,
                    const std::function<void(size_t, MatchRun)>& done) {
  StopSignals signals;
  std::vector<Running> running;
  size_t next = 0;
  while (!stopAsked && (next < runs.size() || !running.empty())) {
    while (!stopAsked && next < runs.size() && static_cast<int>(running.size()) < jobs_) {
      // A run that cannot start is reported at once and takes no place, so the inner loop goes
      // straight on to the next one.
      if (const int error = Start(next, runs[next], running); error != 0) {
        MatchRun failed;
        failed.problem = game_.string() + " could not be started: " + std::strerror(error);
        done(next, std::move(failed));
      }
      ++next;
    }
    // With no child left there is nothing to wait for; the outer condition decides whether the
    // loop ends.
    if (running.empty()) continue;
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0) continue;  // a signal: the loop looks at the flag
    const auto run = std::find_if(running.begin(), running.end(), [ended](const Running& r) { return r.pid == ended; });
    if (run == running.end()) continue;
    // Copied out because erase destroys the entry, while Finish still needs its folder and done
    // its index.
    const Running finished = *run;
    running.erase(run);
    done(finished.index, Finish(finished, status));
  }
  // All are signalled before the first wait, so they shut down side by side. The waits then reap
  // them and leave no zombies.
  for (const Running& run : running) kill(run.pid, SIGTERM);
  for (const Running& run : running) waitpid(run.pid, nullptr, 0);
  return !stopAsked;
}

}  // namespace dinolab
