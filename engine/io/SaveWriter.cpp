/*
 * Queues file writes for one background thread and lets callers wait for them. Write adds a job
 * and starts the thread on first use; Run takes jobs from the front, writes each with the lock
 * released, then wakes the waits in Finish and FinishAll. A path is pending from the moment it is
 * queued until its write has succeeded or failed. The state is shared between owner and thread, so
 * the thread can go on after its writer is destroyed.
 */
#include "engine/io/SaveWriter.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace engine {

// lock guards the queue, the path being written, the hook, the wait limit and stopping; methods
// ending in Locked expect the caller to hold it. reportLock guards only ownerGone.
struct SaveWriter::State {
  struct Job {
    std::filesystem::path path;
    MakeText makeContent;
  };

  mutable std::mutex lock;
  std::condition_variable queued;
  std::condition_variable written;
  std::deque<Job> jobs;
  // The job already taken off the queue. Without it a file in the middle of its write would look
  // finished to the waits.
  std::optional<std::filesystem::path> writing;
  BeforeWrite beforeWrite;
  std::chrono::milliseconds waitLimit;
  bool stopping = false;

  // Held apart from lock: a failure line may take a while on a slow disk, and Write must not wait for it.
  std::mutex reportLock;
  bool ownerGone = false;

  bool PendingLocked(const std::filesystem::path& path) const {
    return writing == path || std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.path == path; });
  }

  std::vector<std::filesystem::path> UnwrittenLocked() const {
    std::vector<std::filesystem::path> paths;
    if (writing) paths.push_back(*writing);
    // A file being written may be queued again behind itself: it is one file left.
    for (const Job& j : jobs) {
      if (j.path != writing) paths.push_back(j.path);
    }
    return paths;
  }

  void Report(const std::string& line) {
    // Held while the line is logged, so the destructor cannot set ownerGone halfway through one.
    const std::lock_guard<std::mutex> hold(reportLock);
    if (!ownerGone) Log::Error(line);
  }
};

namespace {
std::string Seconds(std::chrono::milliseconds wait) {
  // Rounds to the nearest tenth: 250 ms gives 300 / 100 = 3, shown as "0.3 s".
  const auto tenths = (wait.count() + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// Turns each failure into text, exceptions from the hook or the text maker included, since one
// leaving the thread's function would end the program. An error left empty means success.
void WriteOne(SaveWriter::BeforeWrite& hook, const std::filesystem::path& path, const SaveWriter::MakeText& make,
              std::string& error) {
  try {
    if (hook) hook(path);
    if (!WriteFileAtomically(path, make(), &error) && error.empty()) error = "the write failed";
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "an unknown failure";
  }
}

}  // namespace

// The thread keeps the state alive, so it may outlive a writer that stopped waiting for it.
void SaveWriter::Run(const std::shared_ptr<State>& state) {
  std::unique_lock<std::mutex> hold(state->lock);
  for (;;) {
    state->queued.wait(hold, [&] { return state->stopping || !state->jobs.empty(); });
    // An empty queue here means stopping is set, so jobs still queued at the stop are written
    // before the thread ends.
    if (state->jobs.empty()) return;
    State::Job job = std::move(state->jobs.front());
    state->jobs.pop_front();
    state->writing = job.path;
    // Copied under the lock, because SetBeforeWrite may replace the hook while this file is being
    // written.
    BeforeWrite hook = state->beforeWrite;
    hold.unlock();
    std::string error;
    WriteOne(hook, job.path, job.makeContent, error);
    // Reported before the file stops counting as pending, so whoever waited for it sees the line.
    if (!error.empty()) state->Report("file " + job.path.string() + " not written: " + error);
    hold.lock();
    state->writing.reset();
    // Wakes all waits, as each may be waiting for a different path.
    state->written.notify_all();
  }
}

SaveWriter::SaveWriter(std::chrono::milliseconds waitLimit) : state_(std::make_shared<State>()) {
  state_->waitLimit = waitLimit;
}

SaveWriter::~SaveWriter() {
  // No thread means that nothing was ever queued.
  if (!thread_.joinable()) return;
  const bool finished = FinishAll();
  {
    const std::lock_guard<std::mutex> hold(state_->lock);
    state_->stopping = true;
  }
  state_->queued.notify_all();
  if (finished) {
    thread_.join();
    return;
  }
  {
    // Waits for a line now being logged; after this the thread logs nothing.
    const std::lock_guard<std::mutex> hold(state_->reportLock);
    state_->ownerGone = true;
  }
  // The detached thread still works through the queue, using its own share of the state.
  thread_.detach();
}

void SaveWriter::Write(const std::filesystem::path& path, std::string content) {
  Write(path, [content = std::move(content)] { return content; });
}

void SaveWriter::Write(const std::filesystem::path& path, MakeText makeContent) {
  {
    const std::lock_guard<std::mutex> hold(state_->lock);
    auto queued =
        std::find_if(state_->jobs.begin(), state_->jobs.end(), [&](const State::Job& j) { return j.path == path; });
    // The new text takes over the old job's turn: A, B, then A again writes the newer A first,
    // then B. A file already being written is no longer in the queue, so it gets a fresh job.
    if (queued != state_->jobs.end()) {
      queued->makeContent = std::move(makeContent);
    } else {
      state_->jobs.push_back({path, std::move(makeContent)});
    }
  }
  // thread_ is not covered by the lock, so calls to Write must not overlap each other.
  if (!thread_.joinable()) thread_ = std::thread(Run, state_);
  state_->queued.notify_one();
}

bool SaveWriter::Finish(const std::filesystem::path& path) {
  std::unique_lock<std::mutex> hold(state_->lock);
  const auto limit = state_->waitLimit;
  if (state_->written.wait_for(hold, limit, [&] { return !state_->PendingLocked(path); })) return true;
  // Released before logging, so a slow log holds up neither the thread nor a new Write.
  hold.unlock();
  Log::Error("save file " + path.string() + " is not written yet: the disk did not finish within " + Seconds(limit));
  return false;
}

bool SaveWriter::FinishAll() {
  std::unique_lock<std::mutex> hold(state_->lock);
  const auto limit = state_->waitLimit;
  if (state_->written.wait_for(hold, limit, [&] { return state_->jobs.empty() && !state_->writing; })) return true;
  const std::vector<std::filesystem::path> unwritten = state_->UnwrittenLocked();
  hold.unlock();
  for (const auto& path : unwritten) {
    Log::Error("save file " + path.string() + " left unwritten: the disk did not finish within " + Seconds(limit));
  }
  return false;
}

void SaveWriter::SetBeforeWrite(BeforeWrite hook) {
  const std::lock_guard<std::mutex> hold(state_->lock);
  state_->beforeWrite = std::move(hook);
}

void SaveWriter::SetWaitLimit(std::chrono::milliseconds waitLimit) {
  // A wait reads the limit once as it begins, so a change affects later waits only.
  const std::lock_guard<std::mutex> hold(state_->lock);
  state_->waitLimit = waitLimit;
}

}  // namespace engine
