#pragma once
// Builds a resource pack (see ResourcePack.h) in memory. Entries are stored uncompressed in path
// order with one fixed time stamp, so the same assets always give the same bytes: the release
// compresses each pack as a whole and signs its hash. Depends on: libzip, the engine log.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ResourcePackWriter {
 public:
  /// Adds the asset at path, or replaces it; false (one error line) for a path that is empty,
  /// absolute, holds "\", "..", "." or an empty part.
  bool Add(std::string_view path, std::string bytes);
  /// The pack's bytes; nothing after one error line when libzip fails.
  std::optional<std::string> Build() const;

 private:
  std::map<std::string, std::string, std::less<>> assets_;
};

}  // namespace engine
