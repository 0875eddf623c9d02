#pragma once
// Saves written off the game thread: a frame only queues the text, a thread of the writer's own replaces
// the files (WriteFileAtomically), one at a time and in the order asked. A file asked for again before its
// turn keeps only its latest text. Whoever reads a file with a queued save finishes that file first.
// Depends on: io (AtomicFile), log.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace engine {

class SaveWriter {
 public:
  /// Runs on the writer's thread before each file is written; the seam through which a test makes the
  /// disk slow or stuck.
  using BeforeWrite = std::function<void(const std::filesystem::path&)>;
  /// Makes a file's text on the writer's thread: it may hold copies only, never the game's own objects.
  using MakeText = std::function<std::string()>;

  /// How long the waits below (and the destructor) wait for the disk before giving up with a line.
  static constexpr std::chrono::milliseconds kWaitLimit{3000};

  explicit SaveWriter(std::chrono::milliseconds waitLimit = kWaitLimit);
  /// Waits for every queued save, at most the wait limit; a file left unwritten then gets one error line
  /// and the thread is let go (it ends after its last write, logging nothing more).
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  /// Queues content to replace path and returns at once; a failed write is logged, with the path, by
  /// the writer's thread.
  void Write(const std::filesystem::path& path, std::string content);
  /// As above, the text made by makeContent when the file's turn comes (a failure to make it is a failed write).
  void Write(const std::filesystem::path& path, MakeText makeContent);
  /// Waits until path's queued save has been written or has failed; false (with an error line) when the
  /// wait limit passed first.
  bool Finish(const std::filesystem::path& path);
  /// Waits until no save is queued or being written; false (with an error line per file left) when the
  /// wait limit passed first.
  bool FinishAll();

  void SetBeforeWrite(BeforeWrite hook);
  void SetWaitLimit(std::chrono::milliseconds waitLimit);

 private:
  struct State;
  static void Run(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread thread_;  // started by the first Write
};

}  // namespace engine
