/*
 * Collects assets in a map keyed by path and writes them as a zip into a memory buffer. Add checks
 * paths and stores the bytes; Build hands every entry to libzip, closes the archive, which is when
 * the data is really written, and reads the buffer back. Build changes nothing in the writer, so
 * more assets can be added and the pack built again.
 */
#include "engine/assets/ResourcePackWriter.h"

#include <zip.h>

#include <array>
#include <memory>

#include "engine/log/Log.h"

namespace engine {
namespace {

// 1980-01-01 00:00, the first moment a zip time stamp can hold, written as DOS date and time so that
// no time zone enters the bytes.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

bool IsPackPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  // The bound includes path.size() so that an empty last part is seen. For "Data/" the second
  // round starts at 5, the size, finds an empty part and refuses the path; for "Data/a" start ends
  // at 7, past the size of 6.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

struct SourceRelease {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceRelease>;

bool AddEntry(zip_t* archive, const std::string& path, const std::string& bytes) {
  // libzip neither copies nor frees these bytes (the final 0) and reads them only in zip_close, so
  // they must stay unchanged until then; Build passes references into assets_.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (!source) return false;
  // On success the archive owns the source, so it is freed here only when adding fails.
  const zip_int64_t index = zip_file_add(archive, path.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  return zip_set_file_compression(archive, entry, ZIP_CM_STORE, 0) == 0 &&
         zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0) == 0;
}

std::optional<std::string> ReadAll(zip_source_t* source) {
  if (zip_source_open(source) != 0) return std::nullopt;
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  zip_int64_t got = 0;
  while ((got = zip_source_read(source, buffer.data(), buffer.size())) > 0) {
    bytes.append(buffer.data(), static_cast<size_t>(got));
  }
  // Closed before the outcome is looked at, so a failed read leaves the source closed as well.
  zip_source_close(source);
  if (got < 0) return std::nullopt;
  return bytes;
}

}  // namespace

bool ResourcePackWriter::Add(std::string_view path, std::string bytes) {
  if (!IsPackPath(path)) {
    Log::Error("resource pack: \"" + std::string(path) + "\" is not an asset path");
    return false;
  }
  assets_.insert_or_assign(std::string(path), std::move(bytes));
  return true;
}

std::optional<std::string> ResourcePackWriter::Build() const {
  if (assets_.empty()) {
    Log::Error("resource pack: a pack needs at least one asset");
    return std::nullopt;
  }
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer that grows as the archive is written into it.
  Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_t* archive = buffer ? zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error) : nullptr;
  if (!archive) {
    Log::Error("resource pack not built: " + ErrorText(&error));
    zip_error_fini(&error);
    return std::nullopt;
  }
  zip_error_fini(&error);
  // The archive takes a reference on the buffer; keep ours to read the result after closing.
  zip_source_keep(buffer.get());
  // The map's order gives the entries their path order, part of what makes the output repeatable.
  for (const auto& [path, bytes] : assets_) {
    if (!AddEntry(archive, path, bytes)) {
      Log::Error("resource pack not built: " + path + ": " + zip_strerror(archive));
      zip_discard(archive);
      return std::nullopt;
    }
  }
  // A failed close leaves the archive allocated, so it must still be discarded, after its error
  // text has been used.
  if (zip_close(archive) != 0) {
    Log::Error(std::string("resource pack not built: ") + zip_strerror(archive));
    zip_discard(archive);
    return std::nullopt;
  }
  std::optional<std::string> bytes = ReadAll(buffer.get());
  if (!bytes) Log::Error("resource pack not built: the finished archive could not be read back");
  return bytes;
}

}  // namespace engine
