/*
 * Reads, writes, copies and deletes the game's text files. Methods that take a file name resolve
 * it against RootPath, and their writes go through the current game root's SaveWriter queue;
 * reads, existence checks and deletion first finish the pending write of that file. CopyFolder and
 * CopyFile take full paths and bypass the queue, so FinishWrites has to come first when the latest
 * saves must be in the copy.
 */
#include "foundation/FileTool.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/SaveWriter.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "foundation/GameRoot.h"

namespace {
constexpr const char* kDataPathKey = "DataPath";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Leaves exactly one separator for RootPath to add; a lone "/" and an empty path stay as they are.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::filesystem::path InRoot(const std::string& fileName) { return FileTool::RootPath() + fileName; }

engine::SaveWriter& Saves() { return GameRoot::Current().saves(); }

// The file as the game last asked for it: its queued write, if any, done first.
std::filesystem::path Finished(const std::string& fileName) {
  std::filesystem::path file = InRoot(fileName);
  Saves().Finish(file);
  return file;
}

std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::string text;
  std::string error;
  if (!engine::ReadWholeFile(file, text, &error)) {
    engine::Log::Warning(error);
    return std::nullopt;
  }
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  return text;
}
}  // namespace

std::string FileTool::RootPath() {
  engine::Engine& engine = GameRoot::Current().engine();
  const std::string dataDir = WithoutTrailingSeparators(engine.paths().dataDir.string());
  engine::Prefs& prefs = engine.prefs();
  if (dataDir.empty()) {
    engine::Log::Error("the writable data folder is missing; using the remembered DataPath");
    return prefs.GetString(kDataPathKey) + "/";
  }
  // Stored only while nothing is remembered, so a later change of folder does not replace it. The
  // stored path is used only when the engine reports no folder.
  if (prefs.GetString(kDataPathKey).empty()) prefs.SetString(kDataPathKey, dataDir);
  return dataDir + "/";
}

void FileTool::createORwriteFile(const std::string& fileName, const std::string& info) {
  Saves().Write(InRoot(fileName), info + "\n");
}

void FileTool::createORwriteFile(const std::string& fileName, std::function<std::string()> makeInfo) {
  // The text is made when the queue runs this function, not at the call. makeInfo must not be
  // empty, since it is called without a check.
  Saves().Write(InRoot(fileName), [makeInfo = std::move(makeInfo)] { return makeInfo() + "\n"; });
}

bool FileTool::FinishWrites() { return Saves().FinishAll(); }

std::optional<std::string> FileTool::ReadAllFile(const std::string& fileName) { return ReadText(Finished(fileName)); }

std::optional<std::string> FileTool::ReadFile(const std::string& fileName) {
  auto text = ReadText(Finished(fileName));
  if (!text) return std::nullopt;
  // Stops at the first of either line-break character, so "a\r\nb" gives "a". A file that begins
  // with a break gives an empty string, which is not the same as an unreadable file's nothing.
  const size_t end = text->find_first_of("\r\n");
  if (end != std::string::npos) text->resize(end);
  return text;
}

bool FileTool::IsFileExists(const std::string& fileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Finished(fileName), ec);
}

void FileTool::DelectFile(const std::string& fileName) {
  std::error_code ec;
  // The pending write is finished before the removal, else it would put the file back afterwards.
  // A file that does not exist raises no error and so no warning.
  std::filesystem::remove(Finished(fileName), ec);
  if (ec) engine::Log::Warning("file " + fileName + " not deleted: " + ec.message());
}

bool FileTool::CopyFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::create_directories(to, ec);
  if (ec) {
    engine::Log::Error("folder " + to + " not created: " + ec.message());
    return false;
  }
  bool copied = true;
  // Error-code forms throughout: a folder that vanishes or cannot be read half way is a failed copy, not a throw.
  std::filesystem::directory_iterator it(from, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path target = std::filesystem::path(to) / it->path().filename();
    std::error_code kind;
    if (it->is_directory(kind)) {
      // The call stands before "&& copied" so that it still runs after an earlier failure: one bad
      // entry makes the result false but does not stop the rest from being copied.
      copied = CopyFolder(it->path().string(), target.string() + "/") && copied;
    } else if (it->is_regular_file(kind)) {
      copied = CopyFile(it->path().string(), target.string(), true) && copied;
    }
    if (kind) {
      engine::Log::Error("entry " + it->path().string() + " not examined: " + kind.message());
      copied = false;
    }
  }
  if (ec) {
    engine::Log::Error("folder " + from + " not listed: " + ec.message());
    return false;
  }
  return copied;
}

bool FileTool::CopyFile(const std::string& from, const std::string& to, bool overWrite) {
  const auto options =
      overWrite ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none;
  std::error_code ec;
  if (std::filesystem::copy_file(from, to, options, ec)) return true;
  engine::Log::Error("file " + from + " not copied to " + to + ": " +
                     (ec ? ec.message() : std::string("the target exists")));
  return false;
}
