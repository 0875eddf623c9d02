#pragma once
// Unpacks a downloaded pack on a worker and checks the result against the signed resource list.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace BundleHotFix {

class PackUnpack {
 public:
  static constexpr size_t bufferSize = 4096;

  /// Unpacks inFile (gzip) into outFile (replaced), at most maxBytes, hashing the bytes on the way. True
  /// when their lower-case hex SHA-256 is expectedHash; otherwise false with error filled and no outFile left.
  static bool DecompressAndCheck(const std::filesystem::path& inFile, const std::filesystem::path& outFile,
                                 uint64_t maxBytes, std::string_view expectedHash, std::string& error);
};

}  // namespace BundleHotFix
