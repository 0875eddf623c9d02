#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

/// Reads the decompressed bytes of a gzip file (RFC 1952, concatenated members included) piece by piece.
/// Corrupt data, a failed check sum and a file that ends early are errors, never a silent short read.
class GzipStream {
 public:
  /// Opens file; Error() tells why when it cannot be read.
  explicit GzipStream(const std::filesystem::path& file);
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  /// Fills out with up to size decompressed bytes; 0 at the end of the data or on an error.
  size_t Read(char* out, size_t size);
  /// True once the last member has ended cleanly at the end of the file.
  bool AtEnd() const { return atEnd_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

  /// Decompresses inFile into outFile (replaced) through a buffer of bufferSize bytes. Output beyond
  /// maxOutputBytes, corrupt or truncated input fail with error filled and leave no outFile behind.
  static bool DecompressFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile,
                             uint64_t maxOutputBytes, std::string* error = nullptr, size_t bufferSize = 4096);

 private:
  struct Inflater;
  bool Refill();
  void Fail(const std::string& reason);

  std::string name_;
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  std::unique_ptr<Inflater> inflater_;
  std::string error_;
  bool atEnd_ = false;
};

}  // namespace engine
