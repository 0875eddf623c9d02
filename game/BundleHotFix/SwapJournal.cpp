/*
 * Carries a multi-file release change through an interruption by replaying a written list of
 * renames. Begin only records the list; Finish does the moves through Forward and, when a rename
 * fails, Back. Neither keeps a record of progress: both read it from which X.temp and X.old files
 * exist, so the same journal can be replayed from any point. Removing the journal is the commit;
 * while it stays, the next Finish starts over with Forward.
 */
#include "BundleHotFix/SwapJournal.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "BundleHotFix/ReleaseStaging.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace BundleHotFix {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournalTag = "dinoherd-swap-v1";
constexpr uintmax_t kMaxJournalBytes = 1024 * 1024;

// Looks at the entry itself without following a link, so a dangling link still counts as present.
bool OnDisk(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Names from the journal become rename paths, so one line outside these three kinds makes Read
// refuse the whole journal.
bool IsItemName(std::string_view name) {
  return name == ResourcesInfoData::fileName || name == UpdateAssetBundle::resVerFileName ||
         ResourcesInfoData::IsSafeBundleName(name);
}

}  // namespace

SwapJournal::SwapJournal(std::string updateFolder, UpdateFiles& files)
    : updateFolder_(std::move(updateFolder)), files_(files) {}

bool SwapJournal::Pending() const { return OnDisk(updateFolder_ + std::string(fileName)); }

std::string SwapJournal::StagingFolder(const std::string& releaseId) const {
  return updateFolder_ + std::string(ReleaseStaging::folderName) + "/" + releaseId + "/";
}

bool SwapJournal::Begin(const std::string& releaseId, const std::vector<std::string>& items) {
  std::string text = std::string(kJournalTag) + "\n" + releaseId + "\n";
  for (const std::string& item : items) text += item + "\n";
  return files_.Write(updateFolder_ + std::string(fileName), text);
}

bool SwapJournal::Read(Entry& entry) const {
  const std::string path = updateFolder_ + std::string(fileName);
  std::string text;
  std::string error;
  std::error_code ec;
  // When the size cannot be read, file_size returns the largest uintmax_t, so the cap also stops
  // that case before anything is loaded.
  if (fs::file_size(path, ec) > kMaxJournalBytes || ec || !engine::ReadWholeFile(path, text, &error)) {
    engine::Log::Error("UpdateAssetBundle: " + path + " cannot be read " + (error.empty() ? "" : ": " + error));
    return false;
  }
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // written whole with a final line feed: a rest is no line
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The size test comes first because lines[0], lines[1] and begin() + 2 need two lines. A tag and
  // a release id alone pass, with an empty item list.
  const bool fits = lines.size() >= 2 && lines[0] == kJournalTag && ResourcesInfoData::IsSafeBundleName(lines[1]) &&
                    std::all_of(lines.begin() + 2, lines.end(), IsItemName);
  if (!fits) {
    engine::Log::Error("UpdateAssetBundle: " + path + " is not a swap journal");
    return false;
  }
  entry.releaseId = lines[1];
  entry.items.assign(lines.begin() + 2, lines.end());
  return true;
}

SwapJournal::Outcome SwapJournal::Finish() {
  if (!Pending()) return Outcome::None;
  Entry entry;
  if (!Read(entry)) return Forget();
  if (Forward(entry)) {
    // A journal that stays is finished again, harmlessly, at the next start.
    if (!files_.Remove(updateFolder_ + std::string(fileName))) return Outcome::Stuck;
    // Goes after the journal, because Back takes the X.old copies from here.
    files_.RemoveAll(StagingFolder(entry.releaseId));
    return Outcome::Swapped;
  }
  engine::Log::Error("UpdateAssetBundle: the release " + entry.releaseId + " could not be put in use; undoing it");
  if (Back(entry) && files_.Remove(updateFolder_ + std::string(fileName))) return Outcome::Undone;
  engine::Log::Error("UpdateAssetBundle: the swap of release " + entry.releaseId +
                     " could not be undone; the next start tries again");
  return Outcome::Stuck;
}

// Nothing says what was moved: the list goes with the journal, so the next update fetches every pack.
SwapJournal::Outcome SwapJournal::Forget() {
  // The chain stops at the first failure with the journal still in place, so the next Finish meets
  // it again.
  const bool forgotten = files_.Remove(updateFolder_ + std::string(ResourcesInfoData::fileName)) &&
                         files_.Remove(updateFolder_ + std::string(UpdateAssetBundle::resVerFileName)) &&
                         files_.Remove(updateFolder_ + std::string(fileName));
  return forgotten ? Outcome::Forgotten : Outcome::Stuck;
}

// An item whose X.temp is gone is in use already: the journal is only written once all are staged.
bool SwapJournal::Forward(const Entry& entry) {
  const std::string staging = StagingFolder(entry.releaseId);
  for (const std::string& item : entry.items) {
    const std::string staged = staging + item + ".temp";
    const std::string live = updateFolder_ + item;
    if (!OnDisk(staged)) continue;
    // Stopped between the two renames, an item has X.temp and X.old but nothing in use; a replay
    // then skips this one and does the second.
    if (OnDisk(live) && !files_.Rename(live, staging + item + ".old")) return false;
    if (!files_.Rename(staged, live)) return false;
  }
  return true;
}

// Undoes the items in reverse order, judging each by what is on disk. With X.temp gone, the new
// file returns from use to X.temp; then X.old, if there is one, goes back into use. An item
// Forward never reached has X.temp and no X.old, so neither rename applies.
bool SwapJournal::Back(const Entry& entry) {
  const std::string staging = StagingFolder(entry.releaseId);
  for (auto item = entry.items.rbegin(); item != entry.items.rend(); ++item) {
    const std::string staged = staging + *item + ".temp";
    const std::string old = staging + *item + ".old";
    const std::string live = updateFolder_ + *item;
    if (!OnDisk(staged) && OnDisk(live) && !files_.Rename(live, staged)) return false;
    if (OnDisk(old) && !files_.Rename(old, live)) return false;
  }
  return true;
}

}  // namespace BundleHotFix
