#pragma once
// Resource packs: zip files that hold assets by their path below the packed root, extension kept
// ("Data/CSV/ModelData.csv"). The game opens them from its update folder; the pack tool builds them
// with ResourcePackWriter. Depends on: libzip, the engine log, Resources.h (TextAsset, text kinds).
//
// A pack is data from outside: one that would unpack to more than its limits (an entry, the whole pack,
// the number of entries) does not open, and an entry that unpacks past its limit whatever its directory
// claims is not read; each with one error line.
//
// An asset is addressed, in this order of preference, by its exact path, by its path without the
// extension ("Data/CSV/ModelData", as the built-in resources address it), by its file name
// ("ModelData.csv") or by its file name without the extension ("ModelData"). When several assets
// fit the same rule the first in name order wins.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Resources.h"

struct zip;

namespace engine {

/// What one pack may unpack to.
struct ResourcePackLimits {
  uint64_t maxEntryBytes = uint64_t{64} << 20;
  uint64_t maxPackBytes = uint64_t{256} << 20;  // every entry together
  uint64_t maxEntries = 65536;
};

class ResourcePack {
 public:
  ~ResourcePack();
  ResourcePack(const ResourcePack&) = delete;
  ResourcePack& operator=(const ResourcePack&) = delete;

  /// Opens the pack file at path; null after one error line when it is missing, not a pack, or above limits.
  static std::unique_ptr<ResourcePack> Open(const std::filesystem::path& path, ResourcePackLimits limits = {});

  /// Closes the file; assets loaded before stay valid, later loads yield nothing.
  void Close();
  /// False once closed.
  bool IsOpen() const { return archive_ != nullptr; }
  /// The path the pack was opened from, for log lines.
  const std::string& Label() const { return label_; }

  /// Every asset path in the pack, in name order.
  const std::vector<std::string>& AssetNames() const { return names_; }
  /// The path of the asset that name addresses, or nothing.
  std::optional<std::string> Find(std::string_view name) const;
  /// The bytes of the asset name addresses; nothing when absent (silent) or damaged (one error line).
  std::optional<std::string> LoadBytes(std::string_view name) const;
  /// As LoadBytes for a text asset; nothing for an asset of another kind. The asset's name is its file stem.
  std::optional<TextAsset> LoadText(std::string_view name) const;
  /// Every text asset under folder ("" for the whole pack, "Lua" for "Lua/..."), in name order.
  std::vector<TextAsset> LoadAllTexts(std::string_view folder = {}) const;

 private:
  ResourcePack(zip* archive, std::string label, std::vector<std::string> names, ResourcePackLimits limits);
  /// The entry's bytes, at most `budget` of them; nothing after one error line.
  std::optional<std::string> ReadEntry(const std::string& path, uint64_t budget) const;

  zip* archive_ = nullptr;
  ResourcePackLimits limits_;
  std::string label_;
  std::vector<std::string> names_;
};

}  // namespace engine
