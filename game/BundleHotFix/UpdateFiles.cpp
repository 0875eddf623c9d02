/*
 * Puts the hot update's file changes behind one gate: an operation builds a step name, asks
 * Allowed whether it may run, does the work and reports the outcome as a bool. The filesystem
 * calls take an error_code, so an ordinary disk error comes back through that result instead of
 * being thrown. folder_ is read without a lock, so SetFolder belongs before the first step, while
 * the hook may be swapped during a run.
 */
#include "BundleHotFix/UpdateFiles.h"

#include <filesystem>
#include <system_error>

#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace BundleHotFix {
namespace {

namespace fs = std::filesystem;

bool StepDone(const std::string& step, const std::error_code& ec) {
  if (!ec) return true;
  engine::Log::Error("UpdateAssetBundle: " + step + " failed: " + ec.message());
  return false;
}

}  // namespace

void UpdateFiles::SetFolder(std::string folder) { folder_ = std::move(folder); }

void UpdateFiles::SetHook(Hook hook) {
  std::lock_guard lock(hookLock_);
  // An empty hook is stored as null, because calling an empty std::function in Allowed would
  // throw.
  hook_ = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
}

std::string UpdateFiles::Relative(const std::string& path) const {
  // A plain text prefix is cut: with folder "/d/", "/d/a.n" becomes "a.n", while a path outside
  // the folder keeps its full name.
  return !folder_.empty() && path.starts_with(folder_) ? path.substr(folder_.size()) : path;
}

bool UpdateFiles::Allowed(const std::string& step) {
  if (killed_) return false;
  std::shared_ptr<const Hook> hook;
  {
    std::lock_guard lock(hookLock_);
    // The copied pointer keeps the hook alive while it runs outside the lock, so a slow hook
    // blocks no other thread and SetHook can replace it meanwhile.
    hook = hook_;
  }
  const Fault fault = hook ? (*hook)(step) : Fault::None;
  // Nothing clears this flag again, and a kill writes no error line.
  if (fault == Fault::Kill) killed_ = true;
  if (fault == Fault::Fail) engine::Log::Error("UpdateAssetBundle: " + step + " failed: planted failure");
  return fault == Fault::None;
}

bool UpdateFiles::Rename(const std::string& from, const std::string& to) {
  const std::string step = "rename " + Relative(from) + " -> " + Relative(to);
  if (!Allowed(step)) return false;
  std::error_code ec;
  fs::rename(from, to, ec);
  return StepDone(step, ec);
}

bool UpdateFiles::Remove(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link with a vanished target still counts as
  // present and is removed. An absent path returns before Allowed and is no step for the hook.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  const std::string step = "remove " + Relative(path);
  if (!Allowed(step)) return false;
  fs::remove(path, ec);
  return StepDone(step, ec);
}

bool UpdateFiles::RemoveAll(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  const std::string step = "remove all of " + Relative(path);
  if (!Allowed(step)) return false;
  fs::remove_all(path, ec);
  return StepDone(step, ec);
}

bool UpdateFiles::CreateFolder(const std::string& path) {
  std::error_code ec;
  // An existing folder counts as success without becoming a step, even after a kill.
  if (fs::is_directory(path, ec)) return true;
  const std::string step = "create " + Relative(path);
  if (!Allowed(step)) return false;
  fs::create_directories(path, ec);
  return StepDone(step, ec);
}

bool UpdateFiles::Write(const std::string& path, std::string_view bytes) {
  const std::string step = "write " + Relative(path);
  if (!Allowed(step)) return false;
  std::string error;
  if (engine::WriteFileAtomically(path, bytes, &error)) return true;
  engine::Log::Error("UpdateAssetBundle: " + step + " failed: " + error);
  return false;
}

bool UpdateFiles::Begin(const std::string& what, const std::string& path) {
  return Allowed(what + " " + Relative(path));
}

}  // namespace BundleHotFix
