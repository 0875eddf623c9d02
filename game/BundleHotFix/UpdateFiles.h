#pragma once
// Every change the hot update makes to its folder (staging, swap, clean-up), each a named step such as
// "rename Staging/2-ab12/a.n.temp -> a.n". A step that fails writes one error line and returns false.
// Tests plant a failure, a kill or an exception at any step: a kill makes that step and every later one
// do nothing, as if the process had died there. Steps run on the main thread and on the workers.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace BundleHotFix {

class UpdateFiles {
 public:
  enum class Fault { None, Fail, Kill };
  /// Called before each step with its name; may also throw, as a file library would.
  using Hook = std::function<Fault(const std::string& step)>;

  /// Step names are written relative to folder.
  void SetFolder(std::string folder);
  void SetHook(Hook hook);
  /// Whether a planted kill has stopped every step.
  bool Killed() const { return killed_; }

  /// Renames from to to, replacing to.
  bool Rename(const std::string& from, const std::string& to);
  /// Removes a file; one that is not there is no failure.
  bool Remove(const std::string& path);
  /// Removes a folder with everything in it; one that is not there is no failure.
  bool RemoveAll(const std::string& path);
  bool CreateFolder(const std::string& path);
  /// Replaces path with bytes all at once (engine::WriteFileAtomically).
  bool Write(const std::string& path, std::string_view bytes);
  /// A step whose work the caller does itself (a download, an unpacking): true when it may go on.
  bool Begin(const std::string& what, const std::string& path);

 private:
  std::string Relative(const std::string& path) const;
  /// Runs the hook for step; false (after one error line for a planted failure) when the step must not run.
  bool Allowed(const std::string& step);

  std::string folder_;
  std::shared_ptr<const Hook> hook_;
  mutable std::mutex hookLock_;
  std::atomic<bool> killed_{false};
};

}  // namespace BundleHotFix
