#pragma once
// Puts a staged release in use. Before the first rename a journal ("ResourceSwap.journal" in the
// update folder) names the release and its items; then each item X in turn goes from use to X.old and
// from X.temp into use, the resource list and the version file last. An interrupted swap is finished
// from the journal at the next start; a swap that cannot be finished is undone from the X.old copies.
// So the files in use are always exactly one release's.
#include <string>
#include <string_view>
#include <vector>

#include "BundleHotFix/UpdateFiles.h"

namespace BundleHotFix {

class SwapJournal {
 public:
  static constexpr std::string_view fileName = "ResourceSwap.journal";

  enum class Outcome {
    None,       // no swap was waiting
    Swapped,    // the release is in use
    Undone,     // the swap could not be finished; the release before it is in use again
    Forgotten,  // the journal could not be read: it went with the local list and version file
    Stuck,      // neither: the journal stays for the next start and the files in use are not to be trusted
  };

  SwapJournal(std::string updateFolder, UpdateFiles& files);

  /// Whether a swap was begun and not finished or undone.
  bool Pending() const;
  /// Writes the journal for items (packs, then the list and the version file) of the staged release
  /// releaseId; every item's X.temp must be staged. False (one error line) when it cannot be written.
  bool Begin(const std::string& releaseId, const std::vector<std::string>& items);
  /// Finishes the waiting swap, or undoes it when a step fails.
  Outcome Finish();

 private:
  struct Entry {
    std::string releaseId;
    std::vector<std::string> items;
  };

  bool Read(Entry& entry) const;
  /// For a journal that cannot be read: drops it and the local list and version, as a first run has none.
  Outcome Forget();
  std::string StagingFolder(const std::string& releaseId) const;
  bool Forward(const Entry& entry);
  bool Back(const Entry& entry);

  std::string updateFolder_;
  UpdateFiles& files_;
};

}  // namespace BundleHotFix
