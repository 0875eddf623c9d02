/*
 * Opens a zip read-only, checks what its directory claims against the limits, and keeps a sorted
 * list of asset paths. The load methods turn a name into one of those paths with Find, or walk the
 * list, and unpack through ReadEntry, which enforces a byte budget on the real data. The object
 * owns the libzip handle until Close or destruction; the path list outlives it, so names can still
 * be looked up in a closed pack, while loads first test the handle.
 */
#include "engine/assets/ResourcePack.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <functional>

#include "engine/log/Log.h"

namespace engine {
namespace {

// The text belongs to the error object, so it is copied before zip_error_fini releases it.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string_view FileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The part before the last "." of the file name; a leading "." belongs to the stem.
std::string_view WithoutExtension(std::string_view path) {
  // The dot must lie inside the file name, past its first character. "Data.v2/readme" has its dot
  // at 4 but its name starts at 8, so the path comes back whole; ".hidden" has dot and start both
  // at 0 and is whole too.
  const size_t dot = path.rfind('.');
  const size_t nameStart = path.size() - FileName(path).size();
  return dot == std::string_view::npos || dot <= nameStart ? path : path.substr(0, dot);
}

// WithoutExtension returns a prefix of path, so the rest is the extension with its dot, or empty
// when there is none.
std::string_view Extension(std::string_view path) { return path.substr(WithoutExtension(path).size()); }

}  // namespace

ResourcePack::ResourcePack(zip* archive, std::string label, std::vector<std::string> names, ResourcePackLimits limits)
    : archive_(archive), limits_(limits), label_(std::move(label)), names_(std::move(names)) {}

ResourcePack::~ResourcePack() { Close(); }

std::unique_ptr<ResourcePack> ResourcePack::Open(const std::filesystem::path& path, ResourcePackLimits limits) {
  const std::string label = path.string();
  int code = 0;
  zip* archive = zip_open(label.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    Log::Error("resource pack " + label + " not opened: " + ZipErrorText(code));
    return nullptr;
  }
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::string refused;
  if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) {
    refused = std::to_string(count) + " entries, above the limit of " + std::to_string(limits.maxEntries);
  }
  // Sums the claimed sizes. Each entry passes its own limit before it is added, so with the
  // default limits the sum is compared at 320 MiB at the most and cannot wrap.
  uint64_t total = 0;
  for (zip_int64_t i = 0; refused.empty() && i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Names are taken as the raw stored bytes; ReadEntry opens entries with the same flag, so a
    // listed name finds its entry again.
    const bool sized = zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) == 0 &&
                       (stat.valid & ZIP_STAT_SIZE) != 0;
    const char* name = sized && (stat.valid & ZIP_STAT_NAME) ? stat.name : nullptr;
    if (!name) {
      refused = "entry " + std::to_string(i) + " cannot be read";
    } else if (stat.size > limits.maxEntryBytes) {
      refused = std::string(name) + " unpacks to " + std::to_string(stat.size) + " bytes, above the limit of " +
                std::to_string(limits.maxEntryBytes);
    } else if ((total += stat.size) > limits.maxPackBytes) {
      refused = "the entries unpack to more than " + std::to_string(limits.maxPackBytes) + " bytes";
    } else if (*name && std::string_view(name).back() != '/') {
      // Folder entries and empty names are left out of the list, though their sizes count above.
      // The name is copied because libzip owns the original.
      names.emplace_back(name);
    }
  }
  if (!refused.empty()) {
    zip_discard(archive);
    Log::Error("resource pack " + label + " not opened: " + refused);
    return nullptr;
  }
  // Find and LoadAllTexts walk this list front to back, so the sort is what puts their answers in
  // name order.
  std::sort(names.begin(), names.end());  // libzip refuses a pack that names an entry twice
  return std::unique_ptr<ResourcePack>(new ResourcePack(archive, label, std::move(names), limits));
}

// Clearing the handle makes a second call harmless, which matters because the destructor calls
// this again after an explicit Close.
void ResourcePack::Close() {
  if (!archive_) return;
  zip_discard(archive_);
  archive_ = nullptr;
}

std::optional<std::string> ResourcePack::Find(std::string_view name) const {
  const std::function<bool(std::string_view)> rules[] = {
      [name](std::string_view path) { return path == name; },
      [name](std::string_view path) { return WithoutExtension(path) == name; },
      [name](std::string_view path) { return FileName(path) == name; },
      [name](std::string_view path) { return WithoutExtension(FileName(path)) == name; },
  };
  // Each rule is tried on the whole list before the next one, so a stronger match wins wherever it
  // sorts. With "Lua/Main.lua" and "Main.txt", the name "Main" gives "Main.txt" by the second
  // rule, although the Lua file comes first and would fit the fourth.
  for (const auto& fits : rules) {
    const auto found = std::find_if(names_.begin(), names_.end(), fits);
    if (found != names_.end()) return *found;
  }
  return std::nullopt;
}

std::optional<std::string> ResourcePack::LoadBytes(std::string_view name) const {
  if (!archive_) return std::nullopt;
  const std::optional<std::string> path = Find(name);
  if (!path) return std::nullopt;
  return ReadEntry(*path, limits_.maxEntryBytes);
}

std::optional<TextAsset> ResourcePack::LoadText(std::string_view name) const {
  if (!archive_) return std::nullopt;
  const std::optional<std::string> path = Find(name);
  // The kind is tested only on the path Find chose; when that asset is not text, no weaker match
  // is tried.
  if (!path || !IsTextExtension(std::filesystem::path(Extension(*path)))) return std::nullopt;
  std::optional<std::string> text = ReadEntry(*path, limits_.maxEntryBytes);
  if (!text) return std::nullopt;
  return TextAsset{std::string(WithoutExtension(FileName(*path))), std::move(*text)};
}

std::vector<TextAsset> ResourcePack::LoadAllTexts(std::string_view folder) const {
  std::vector<TextAsset> assets;
  if (!archive_) return assets;
  // The added slash keeps "Lua" from matching "LuaTests/a.lua". Pass folder without a trailing
  // slash of its own.
  const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
  uint64_t left = limits_.maxPackBytes;  // all of them together are held at once
  for (const std::string& path : names_) {
    if (!path.starts_with(prefix) || !IsTextExtension(std::filesystem::path(Extension(path)))) continue;
    // An entry may use the smaller of its own limit and what is left of the pack's. With the
    // default limits and 224 MiB already held, the next gets 32 MiB. An entry that fails is logged
    // and skipped, and the rest still load.
    if (std::optional<std::string> text = ReadEntry(path, std::min(left, limits_.maxEntryBytes))) {
      left -= text->size();
      assets.push_back({std::string(WithoutExtension(FileName(path))), std::move(*text)});
    }
  }
  return assets;
}

// Read in pieces rather than trusting the size a damaged directory claims; libzip checks the CRC at the end.
std::optional<std::string> ResourcePack::ReadEntry(const std::string& path, uint64_t budget) const {
  // The archive must be open here; the callers test that first.
  zip_file_t* file = zip_fopen(archive_, path.c_str(), ZIP_FL_ENC_RAW);
  if (!file) {
    Log::Error("resource pack " + label_ + ": " + path + " not read: " + zip_strerror(archive_));
    return std::nullopt;
  }
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  zip_int64_t got = 0;
  bool overBudget = false;
  while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0) {
    // Tested before the append, so bytes never grows past budget. With a budget of 100000 and full
    // pieces, the first 65536 bytes are kept and the second piece stops the loop.
    if (bytes.size() + static_cast<uint64_t>(got) > budget) {
      overBudget = true;
      break;
    }
    bytes.append(buffer.data(), static_cast<size_t>(got));
  }
  // Copied now because zip_fclose frees the file and its error text with it.
  const std::string readError = got < 0 ? zip_file_strerror(file) : std::string();
  const int closeError = zip_fclose(file);
  if (overBudget) {
    Log::Error("resource pack " + label_ + ": " + path + " not read: it unpacks to more than " +
               std::to_string(budget) + " bytes");
    return std::nullopt;
  }
  if (got < 0 || closeError != 0) {
    const std::string reason = got < 0 ? readError : ZipErrorText(closeError);
    Log::Error("resource pack " + label_ + ": " + path + " not read: " + reason);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine
